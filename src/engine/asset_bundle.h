#pragma once
// Bundles: ZIP archives of assets stored under their project paths
// ("Assets/Linked/BundledRes/ui/panel/main.prefab") and of scenes
// ("<any folder>/<scene name>.scene.json"). A bundle stays loaded until
// Unload; one file can be loaded once at a time. The asynchronous open and
// asset reads run on the engine's loader thread and complete on the main thread.
// Unload(false) keeps the assets already taken from the bundle alive.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/async_operation.h"
#include "engine/asset.h"

namespace engine {

class AssetBundle;
namespace assets {
class BundleArchive;
}

class AssetBundleCreateRequest final : public AsyncOperation {
public:
    // The loaded bundle once done; null when it could not be opened.
    const std::shared_ptr<AssetBundle>& assetBundle() const { return bundle_; }

private:
    friend class AssetBundle;
    std::shared_ptr<AssetBundle> bundle_;
};

class AssetRequest final : public AsyncOperation {
public:
    // The loaded asset once done; null when it is missing or of another type.
    const std::shared_ptr<Object>& asset() const { return asset_; }
    void SetAsset(std::shared_ptr<Object> asset) { asset_ = std::move(asset); }

private:
    std::shared_ptr<Object> asset_;
};
using AssetBundleRequest = AssetRequest;

class AssetBundle final : public Asset {
public:
    static constexpr const char* kAssetTypeName = "AssetBundle";

    // Null, with one error line, when the file is missing, not a bundle, or
    // already loaded as another bundle.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);
    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
    // The text of the scene of that name from the first loaded bundle holding it
    // (SceneManager asks here before its scene source).
    static std::optional<std::string> FindLoadedSceneText(const std::string& sceneName);
    // Unloads every loaded bundle (assets stay or are destroyed as asked).
    static void UnloadAllAssetBundles(bool unloadAllObjects);

    ~AssetBundle() override;

    // The asset stored under `name` (project path, compared without regard to
    // case) when it is of `type`; the same object while it stays in memory.
    std::shared_ptr<Object> LoadAsset(const std::string& name, const AssetType& type);
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& name) {
        return AssetCast<T>(LoadAsset(name, AssetType::Of<T>()));
    }
    std::shared_ptr<AssetRequest> LoadAssetAsync(const std::string& name, const AssetType& type);

    bool Contains(const std::string& name) const;
    // The assets taken from the bundle that are still alive, with their entry names.
    std::vector<std::pair<std::string, std::shared_ptr<Object>>> LoadedAssets() const;
    // Hands out `asset` for the entry `name` while it lives, instead of decoding the
    // entry: a development reload that refreshed an asset in place keeps it in use.
    // False when the bundle has no such entry.
    bool KeepAsset(const std::string& name, const std::shared_ptr<Object>& asset);
    std::vector<std::string> GetAllAssetNames() const;
    std::vector<std::string> GetAllScenePaths() const;
    // The description text of the scene of that name, when this bundle holds it.
    std::optional<std::string> ReadSceneText(const std::string& sceneName) const;

    // Closes the file. With unloadAllLoadedObjects the assets taken from it are
    // destroyed; otherwise they live on while anything holds them.
    void Unload(bool unloadAllLoadedObjects);
    bool isLoaded() const { return archive_ != nullptr; }
    const std::string& path() const { return path_; }

    // Use LoadFromFile.
    AssetBundle(std::string path, std::shared_ptr<assets::BundleArchive> archive);

private:
    // The asset of the entry, from memory while it lives, else decoded from bytes.
    std::shared_ptr<Object> Materialize(uint64_t index, const std::string& entryName,
                                        std::optional<std::vector<uint8_t>> bytes);

    std::string path_;
    std::shared_ptr<assets::BundleArchive> archive_;
    std::unordered_map<uint64_t, std::weak_ptr<Object>> loaded_;  // entry index -> asset taken from it
};

}  // namespace engine
