#pragma once
// The one entrance for loading assets, scenes and sprites by path. A path names
// an asset below Defines::AssetBundleSourcePath, with or without extension (a
// path without one is an object template). The manifest says where it lives:
// built-in resources, the writable data folder or a bundle (AssetBundleManager).
// Static; main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/async_operation.h"
#include "engine/asset.h"
#include "engine/sprite_atlas.h"
#include "engine/task.h"

class XLoader final {
public:
    using Object = std::shared_ptr<engine::Object>;
    using Callback = std::function<void(Object)>;
    using ParamCallback = std::function<void(Object, int32_t)>;
    using MultiCallback = std::function<void(std::vector<Object>)>;
    using SceneCallback = std::function<void(bool)>;
    using ProgressCallback = std::function<void(float)>;

    static Object Load(const std::string& path, const engine::AssetType& type);
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return engine::AssetCast<T>(Load(path, engine::AssetType::Of<T>()));
    }
    // Load of each path as engine::Object, in path order.
    static std::vector<Object> LoadMulti(const std::vector<std::string>& paths);

    static engine::Coroutine LoadAsync(const std::string& path, const engine::AssetType& type, Callback callback);
    template <class T>
    static engine::Coroutine LoadAsync(const std::string& path, std::function<void(std::shared_ptr<T>)> callback) {
        return LoadAsync(path, engine::AssetType::Of<T>(), [callback = std::move(callback)](Object o) {
            if (callback) callback(engine::AssetCast<T>(o));
        });
    }
    static engine::Coroutine _LoadAsync(const std::string& path, const engine::AssetType& type, ParamCallback callback,
                                        int32_t param);
    static engine::Coroutine LoadMultiAsync(const std::vector<std::string>& paths, MultiCallback callback);

    // Only for scenes the manifest does not list.
    static void LoadScene(const std::string& name);
    static engine::Coroutine LoadSceneAsync(const std::string& name, SceneCallback callback,
                                            ProgressCallback progressCallback = {});
    static void LoadSpriteAsync(const std::string& spritePath, Callback callback);

    static std::shared_ptr<engine::AsyncOperation> UnloadUnusedAssets();
    // Frame tasks: run them nested (co_await) or through CoroutineHelper::Run.
    static engine::Task<> Initialize();
    static engine::Task<> Initialize(ProgressCallback progressCallback);
    static void Clear();
    // Releases the bundles no longer in use (cache type None).
    static void Update();

    static bool hasInit();

    // The frame tasks behind the handles above.
    static engine::Task<> _DoLoadAsync(std::string path, const engine::AssetType& type, Callback callback);
    static engine::Task<> _DoLoadMultiAsync(std::vector<std::string> paths, MultiCallback callback);
    static engine::Task<> _DoLoadSceneAsync(std::string name, SceneCallback callback,
                                            ProgressCallback progressCallback);
    // The engine's request for an atlas it has not loaded.
    static void _SpriteAtlasRequested(const std::string& tag, const engine::SpriteAtlasManager::Deliver& deliver);

    // The run holds what Initialize set up: a restarted boot initialises again.
    struct Initialized;
};
