/*
 * Opens bundles on demand, synchronously or as frame tasks, and closes them in bulk by cache type.
 * A load finds its pack's record, opens the pack's listed dependencies, then the bundle itself,
 * and reads the asset or scene from it. Both paths and the release share the record's state:
 * isDone, isLoading, refCount and the names of its dependents. Initialize must run before a load
 * can find a record. Since it may also run while a task waits, tasks check their record again
 * after waiting.
 */
#include "loading/asset_bundle_manager.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "core/coroutine_helper.h"
#include "core/defines.h"
#include "engine/application.h"
#include "engine/asset_bundle.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "loading/manifest_names.h"
#include "loading/scene_load_wait.h"
#include "util/log.h"

namespace {
// The path operator drops the folder when the name is absolute, which is one reason url() tests
// the name before joining.
std::string Join(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / name).generic_string();
}
std::string AssetPathInBundle(const std::string& fullName) { return Defines::AssetBundleSourcePath + "/" + fullName; }

// A frame task can be stopped while it waits (CoroutineHelper::StopAll at restart);
// these undo its marks on the record then too, so the bundle can close again and
// later opens do not wait forever.
struct RefHold {
    // The hold owns a share of the record, so the matching DecRef still has a valid target if
    // Initialize drops the record from the cache meanwhile.
    explicit RefHold(AssetBundleManager::Record r) : record(std::move(r)) { record->IncRef(); }
    ~RefHold() { record->DecRef(); }
    // A copy would lower the count twice for one raise.
    RefHold(const RefHold&) = delete;
    RefHold& operator=(const RefHold&) = delete;
    AssetBundleManager::Record record;
};
struct LoadingMark {
    explicit LoadingMark(AssetBundleManager::Record r) : record(std::move(r)) { record->isLoading = true; }
    ~LoadingMark() {
        record->isLoading = false;
        if (!open) return;
        // Stopped before it took the result: the bundle this open obtains is nobody's.
        auto orphan = [](engine::AsyncOperation& op) {
            auto& created = static_cast<engine::AssetBundleCreateRequest&>(op);
            if (created.assetBundle()) created.assetBundle()->Unload(false);
        };
        open->OnCompleted(orphan);
    }
    LoadingMark(const LoadingMark&) = delete;
    LoadingMark& operator=(const LoadingMark&) = delete;
    AssetBundleManager::Record record;
    std::shared_ptr<engine::AssetBundleCreateRequest> open;  // set while its result is not taken
};
}  // namespace

std::string AssetBundleManager::dataBasePath() {
    return Join(engine::Application::PersistentDataPath(), std::string(BundlePrefix));
}

std::string AssetBundleManager::streamBasePath() {
    std::string path = Join(engine::Application::StreamingAssetsPath(), std::string(BundlePrefix));
    // Where the backslash is an ordinary filename character, generic_string leaves it alone, so it
    // is replaced by hand.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string AssetBundleManager::AssetBundleInfo::path() const { return Join(dataBasePath(), name()); }

std::string AssetBundleManager::AssetBundleInfo::url() const {
    if (!IsContainedRelativePath(name())) return {};
    switch (pack->location) {
        case XManifest::Location::Streaming: return Join(streamBasePath(), name());
        case XManifest::Location::Data: return Join(dataBasePath(), name());
        default: return {};
    }
}

// The process root holds the open bundles: they stay open across a restart
// until the loader's next Initialize closes them and reads the manifest again.
AssetBundleManager& AssetBundleManager::Instance() { return engine::Services::Current().Get<AssetBundleManager>(); }

// Leaves the records in the lists. A task still holding one then sees a closed bundle rather than
// a dangling one.
void AssetBundleManager::CloseAll() {
    for (auto& r : _bundleInfos) {
        if (r->bundle) r->bundle->Unload(false);
        r->bundle.reset();
        r->isDone = false;
    }
}

void AssetBundleManager::Initialize() {
    // Closing comes before clearing, because the lists are the way to reach the open bundles.
    CloseAll();
    _bundles.clear();
    _bundleInfos.clear();
    for (const auto& pack : XManifest::Instance().GetPacks()) {
        auto r = std::make_shared<AssetBundleInfo>();
        r->pack = pack;
        // The map takes its copy of the pointer before the next line moves it away. For a repeated
        // pack name emplace keeps the first record, so lookups find that one.
        _bundles.emplace(pack->name, r);
        _bundleInfos.push_back(std::move(r));
    }
    engine::SceneManager::UnloadUnusedAssets();
}

// Unlike Initialize, builds no new records: until Initialize runs, lookups return null and loads
// yield nothing.
void AssetBundleManager::Reset() {
    CloseAll();
    _bundles.clear();
    _bundleInfos.clear();
}

AssetBundleManager::Record AssetBundleManager::GetAssetBundleInfo(const std::string& bundleName) const {
    auto it = _bundles.find(bundleName);
    return it == _bundles.end() ? nullptr : it->second;
}

// A record the cache was rebuilt without (Initialize ran meanwhile).
bool AssetBundleManager::IsCurrent(const Record& r) const { return GetAssetBundleInfo(r->name()) == r; }

// --- release ------------------------------------------------------------------

void AssetBundleManager::_ReleaseBundle(XManifest::CacheType cacheType) {
    // Packs of type None qualify in every call, so a scene switch closes both InScene and None
    // packs, while Update closes None packs alone.
    auto qualifies = [cacheType](const AssetBundleInfo& r) {
        return r.isDone && r.Unused() &&
               (r.pack->cacheType == cacheType || r.pack->cacheType == XManifest::CacheType::None);
    };
    // The records that close: qualifying ones whose every dependent that is still
    // open (or opening) closes in this call too. A qualifying bundle that stays
    // open keeps its hold on its dependencies.
    std::unordered_set<const AssetBundleInfo*> closing;
    for (const auto& r : _bundleInfos)
        if (qualifies(*r)) closing.insert(r.get());
    // Repeats until a pass removes nothing, because keeping one bundle can force its dependency to
    // stay. Say C, in use, depends on B, and B on A, with A listed first: pass one keeps A in the
    // set, as B is still closing, then drops B; pass two drops A; pass three changes nothing. The
    // set only shrinks, so the loop ends.
    for (bool shrank = true; shrank;) {
        shrank = false;
        for (const auto& r : _bundleInfos) {
            if (!closing.count(r.get())) continue;
            bool held = std::any_of(r->depended.begin(), r->depended.end(), [&](const std::string& dependent) {
                auto d = GetAssetBundleInfo(dependent);
                return d && (d->isDone || d->isLoading) && !closing.count(d.get());
            });
            if (held) {
                closing.erase(r.get());
                shrank = true;
            }
        }
    }

    // Detach pass.
    for (const auto& r : _bundleInfos) {
        if (!qualifies(*r)) continue;
        r->ResetRef();
        if (!closing.count(r.get())) continue;
        // Taking the name off the dependencies lets those that stay open now close in a later
        // release.
        for (const auto& dep : r->pack->dependencies)
            if (auto d = GetAssetBundleInfo(dep)) d->RemoveDepended(r->name());
    }
    // Close pass.
    for (const auto& r : _bundleInfos) {
        if (!closing.count(r.get())) continue;
        r->depended.clear();  // only names of bundles that are no longer open remain
        // The bundle is not null here: closing holds records with isDone set, and isDone is set
        // only together with a bundle.
        r->bundle->Unload(false);
        r->bundle.reset();
        r->isDone = false;
        util::LogVerbose("AssetManager.UnloadAssetBundle bundle:{0} unloaded ref:{1} cache type: {2}", r->name(),
                         r->refCount, CacheTypeName(r->pack->cacheType));
    }
}

// --- synchronous --------------------------------------------------------------

std::shared_ptr<engine::Object> AssetBundleManager::_DoLoadAsset(const XManifest::AssetInfo& info,
                                                                 const engine::AssetType& type) {
    auto r = GetAssetBundleInfo(info.bundle.value_or(""));
    if (!r) return nullptr;
    // Returns null when the pack has no record or its bundle does not open. The open happens
    // within this call, so no RefHold is taken.
    if (!r->isDone) _LoadAssetBundle(*r, true);
    if (!r->bundle) return nullptr;
    return r->bundle->LoadAsset(AssetPathInBundle(info.fullName), type);
}

// Does not look at isLoading: it may open the bundle while an asynchronous open is in flight. That
// task then finds isDone set when it resumes and discards its own result.
std::shared_ptr<engine::AssetBundle> AssetBundleManager::_LoadAssetBundle(AssetBundleInfo& r, bool loadDependence) {
    if (r.isDone) return r.bundle;
    if (loadDependence) _LoadDependencies(*r.pack);
    const std::string url = r.url();
    auto bundle = url.empty() ? nullptr : engine::AssetBundle::LoadFromFile(url);
    if (!bundle) {
        util::LogError("AssetBundleManager._LoadAssetBundle can't load bundle: {0}", r.name());
        return nullptr;
    }
    r.bundle = bundle;
    r.isDone = true;
    util::LogVerbose("AssetBundleManager._LoadAssetBundle load done bundle: {0}", r.name());
    return bundle;
}

void AssetBundleManager::_LoadDependencies(const XManifest::Pack& pack) {
    for (const auto& name : pack.dependencies) {
        auto d = GetAssetBundleInfo(name);
        if (!d) continue;
        // Passing false keeps this one level deep: a dependency's own dependencies are opened only
        // if this pack lists them too.
        if (!d->isDone) _LoadAssetBundle(*d, false);
        // Recorded for a dependency that was already open as well, since each dependent must hold
        // it separately.
        d->AddDepended(pack.name);
    }
}

// --- asynchronous -------------------------------------------------------------

engine::Task<> AssetBundleManager::_LoadAssetBundleAsync(Record r, bool loadDependence) {
    if (!r) {  // a script's nil
        util::LogError("[AssetBundleManager] _LoadAssetBundleAsync: no bundle record");
        co_return;
    }
    while (r->isLoading) co_await engine::NextFrame{};
    // The task waited for may have opened the bundle. If it failed, isDone is still false and this
    // task tries again itself.
    if (r->isDone) co_return;
    const std::string url = r->url();
    util::LogVerbose("AssetBundleManager._LoadAssetBundleAsync {0}", url);
    std::shared_ptr<engine::AssetBundleCreateRequest> request;
    {
        // Marked before the dependencies are awaited, so a second request waits instead of
        // starting another open. Nothing suspends between the isLoading test and this mark.
        LoadingMark loading(r);
        if (loadDependence) co_await _LoadDependenciesAsync(r->pack);
        request = engine::AssetBundle::LoadFromFileAsync(url);
        // Handed to the mark before the wait, so a task stopped there still gets its bundle
        // closed; cleared once the result is ours to handle.
        loading.open = request;
        co_await request;
        loading.open = nullptr;
    }
    if (r->isDone || !IsCurrent(r)) {
        // Opened meanwhile by a synchronous load, or the cache was rebuilt: keep
        // what the record has and close what this open obtained.
        if (request->assetBundle() && request->assetBundle() != r->bundle) request->assetBundle()->Unload(false);
        co_return;
    }
    if (!request->isDone()) {
        util::LogError("AssetBundleManager.LoadAssetBundleAsync can't async load bundle: {0} reason: {1}", r->name(),
                       "NOT FOUND!");
    } else if (request->assetBundle()) {
        // No suspension falls between these two assignments, so other tasks never see isDone
        // without the bundle.
        r->bundle = request->assetBundle();
        r->isDone = true;
        util::LogVerbose("AssetBundleManager.LoadAssetBundleAsync async load done bundle: {0}", r->name());
    } else {
        util::LogError("AssetBundleManager.LoadAssetBundleAsync can't async load bundle: {0}", r->name());
    }
}

engine::Task<> AssetBundleManager::_LoadDependenciesAsync(std::shared_ptr<XManifest::Pack> pack) {
    if (!pack) co_return;  // a script's nil: nothing depended on
    for (const auto& name : pack->dependencies) {
        auto d = GetAssetBundleInfo(name);
        if (!d) continue;
        // Each dependency runs as its own coroutine, so their opens can overlap; the second loop
        // then waits for them together.
        if (!d->isDone) CoroutineHelper::Run(_LoadAssetBundleAsync(d, false));
        // Registered without waiting for the open to finish. This pack is marked as loading
        // meanwhile, so a release will not close a dependency that opened early.
        d->AddDepended(pack->name);
    }
    for (const auto& name : pack->dependencies) {
        for (;;) {
            // Looked up afresh each frame, because Initialize may have replaced the record. A
            // failed open also ends the wait, as it clears isLoading.
            auto d = GetAssetBundleInfo(name);
            if (!d || !d->isLoading) break;
            co_await engine::NextFrame{};
        }
    }
}

// The info is taken by value because the task can outlive the caller's arguments; type stays a
// reference and must live until the task ends. The callback is not called when the pack has no
// record or its bundle does not open.
engine::Task<> AssetBundleManager::_DoLoadAssetAsync(XManifest::AssetInfo info, const engine::AssetType& type,
                                                     Callback callback) {
    auto r = GetAssetBundleInfo(info.bundle.value_or(""));
    if (!r) co_return;
    if (!r->isDone) co_await _LoadAssetBundleAsync(r, true);
    if (!r->isDone) co_return;

    std::shared_ptr<engine::AssetRequest> request;
    {
        // Keeps a release from closing the bundle during the request. The hold ends before the
        // callback runs.
        RefHold hold(r);
        request = r->bundle->LoadAssetAsync(AssetPathInBundle(info.fullName), type);
        co_await request;
    }
    if (callback) callback(request->asset());
}

engine::Coroutine AssetBundleManager::LoadAssetAsync(XManifest::AssetInfo info, const engine::AssetType& type,
                                                     Callback callback) {
    return CoroutineHelper::Run(_DoLoadAssetAsync(std::move(info), type, std::move(callback)));
}

engine::Task<> AssetBundleManager::_DoLoadScene(std::shared_ptr<XManifest::Scene> scene,
                                                ProgressCallback progressCallback) {
    if (!scene) co_return;
    auto r = GetAssetBundleInfo(scene->bundle);
    if (!r) co_return;
    if (!r->isDone) co_await _LoadAssetBundleAsync(r, true);
    if (!r->isDone) co_return;

    // Held to the end of the task, so the bundle stays out of releases for the whole scene load.
    RefHold hold(r);
    co_await WaitForSceneLoad(engine::SceneManager::LoadSceneAsync(scene->name, engine::LoadSceneMode::Single),
                              std::move(progressCallback));
}

engine::Coroutine AssetBundleManager::LoadScene(std::shared_ptr<XManifest::Scene> scene,
                                                ProgressCallback progressCallback) {
    return CoroutineHelper::Run(_DoLoadScene(std::move(scene), std::move(progressCallback)));
}
