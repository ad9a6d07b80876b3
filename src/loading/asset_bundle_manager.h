#pragma once
// The cache of open bundles: one record per pack of the manifest, opened on
// demand with its dependencies, closed only when a release asks for its cache
// class and nothing uses it (no asynchronous load in flight, no open bundle that
// depends on it). Closing keeps the assets already taken alive. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/asset.h"
#include "engine/services.h"
#include "engine/task.h"
#include "manifest/xmanifest.h"

namespace engine {
class AssetBundle;
}

class AssetBundleManager final {
public:
    using Callback = std::function<void(std::shared_ptr<engine::Object>)>;
    using ProgressCallback = std::function<void(float)>;

    static constexpr std::string_view BundlePrefix = "bundle";
    // The writable data folder joined with "bundle".
    static std::string dataBasePath();
    // The packaged data folder joined with "bundle", "\" replaced by "/".
    static std::string streamBasePath();

    struct AssetBundleInfo {
        std::shared_ptr<XManifest::Pack> pack;
        std::shared_ptr<engine::AssetBundle> bundle;
        bool isDone = false;     // the bundle is open
        bool isLoading = false;  // an asynchronous open is in flight
        int32_t refCount = 0;    // asynchronous asset or scene loads using the bundle
        std::set<std::string> depended;  // open bundles that depend on this one

        const std::string& name() const { return pack->name; }
        int32_t Ref() const { return refCount; }
        void IncRef() { ++refCount; }
        void DecRef() { --refCount; }
        bool Unused() const { return refCount <= 0; }
        void ResetRef() { refCount = 0; }
        int32_t DependedCount() const { return static_cast<int32_t>(depended.size()); }
        void AddDepended(const std::string& n) { depended.insert(n); }
        void RemoveDepended(const std::string& n) { depended.erase(n); }
        std::string path() const;
        // The file to open; empty for a pack of the built-in resources (and for a
        // name that would leave the bundle folder).
        std::string url() const;
    };
    using Record = std::shared_ptr<AssetBundleInfo>;

    static AssetBundleManager& Instance();

    void Initialize();
    Record GetAssetBundleInfo(const std::string& bundleName) const;
    const std::vector<Record>& records() const { return _bundleInfos; }

    std::shared_ptr<engine::Object> _DoLoadAsset(const XManifest::AssetInfo& info, const engine::AssetType& type);
    std::shared_ptr<engine::Object> LoadAsset(const XManifest::AssetInfo& info, const engine::AssetType& type) {
        return _DoLoadAsset(info, type);
    }
    engine::Task<> _DoLoadAssetAsync(XManifest::AssetInfo info, const engine::AssetType& type, Callback callback);
    engine::Coroutine LoadAssetAsync(XManifest::AssetInfo info, const engine::AssetType& type, Callback callback);
    engine::Task<> _DoLoadScene(std::shared_ptr<XManifest::Scene> scene, ProgressCallback progressCallback);
    engine::Coroutine LoadScene(std::shared_ptr<XManifest::Scene> scene, ProgressCallback progressCallback);

    void _ReleaseBundle(XManifest::CacheType cacheType);
    void Update() { _ReleaseBundle(XManifest::CacheType::None); }
    void ReleaseSceneCachedBundleOnSceneSwitch() { _ReleaseBundle(XManifest::CacheType::InScene); }

    std::shared_ptr<engine::AssetBundle> _LoadAssetBundle(AssetBundleInfo& r, bool loadDependence);
    void _LoadDependencies(const XManifest::Pack& pack);
    engine::Task<> _LoadAssetBundleAsync(Record r, bool loadDependence);
    engine::Task<> _LoadDependenciesAsync(std::shared_ptr<XManifest::Pack> pack);

    // Closes every open bundle and forgets the records (tests, restart).
    void Reset();

private:
    friend engine::Services;
    AssetBundleManager() = default;
    void CloseAll();
    bool IsCurrent(const Record& r) const;

    std::unordered_map<std::string, Record> _bundles;
    std::vector<Record> _bundleInfos;
};
