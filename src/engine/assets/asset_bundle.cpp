/*
 * Opens bundle archives, keeps the loaded ones in a process-wide registry keyed by file path, and
 * turns their entries into assets on request. Blocking and asynchronous loads end in the same two
 * places: Adopt registers a bundle, and Materialize finds or decodes an asset. The asynchronous
 * ones open and read on the loader thread, then post to the main thread, where the registry and
 * the table of taken assets are changed. Each carries the registry generation from the time of the
 * request, so a result that arrives after ForgetAllBundles is dropped while its request still
 * completes.
 */
#include "engine/asset_bundle.h"

#include <filesystem>
#include <map>

#include "engine/assets/asset_decode.h"
#include "engine/assets/asset_store.h"
#include "engine/assets/assets_state.h"
#include "engine/assets/bundle_archive.h"
#include "engine/assets/loader_thread.h"
#include "engine/log.h"
#include "engine/main_thread.h"

namespace engine {

namespace assets {
// Loaded bundles by normalised file path; a file is loaded at most once. For
// the whole process: its generation turns away results of loads begun before
// the asset layer last started over, in whichever run they arrive.
struct BundleRegistry {
    std::map<std::string, std::shared_ptr<AssetBundle>> loaded;
    uint64_t generation = 0;
};
BundleRegistry& Registry() {
    static BundleRegistry registry;
    Layer();  // the layer in force forgets these bundles when it goes
    return registry;
}
uint64_t BundleGeneration() { return Registry().generation; }
void ForgetAllBundles() {
    auto& r = Registry();
    // Goes up even when no bundle is loaded, because a load may be in flight: one begun at
    // generation 3 finds 4 on arrival and is turned away.
    ++r.generation;
    AssetBundle::UnloadAllAssetBundles(false);
}
}  // namespace assets

namespace {
// Gives different spellings of one file the same key, such as "ui/../main.zip" and "main.zip" for
// an existing file. The file need not exist; when the file system reports an error, the path is
// normalised as text alone.
std::string KeyOf(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(path, ec);
    return ec ? std::filesystem::path(path).lexically_normal().string() : p.string();
}

std::shared_ptr<AssetBundle> Adopt(const std::string& path, std::shared_ptr<assets::BundleArchive> archive) {
    auto& r = assets::Registry();
    const std::string key = KeyOf(path);
    // Checked again although LoadFromFile has looked already: two asynchronous loads of one file
    // can both open it before either is registered. The first to arrive wins and the second gets
    // null.
    if (r.loaded.count(key)) {
        Log::Error("[AssetBundle] " + path + " can't be loaded: it is already loaded");
        return nullptr;
    }
    // The bundle must be owned by a shared_ptr from the start, since Unload and LoadAssetAsync
    // call shared_from_this.
    auto bundle = std::make_shared<AssetBundle>(path, std::move(archive));
    bundle->SetName(std::filesystem::path(path).filename().string());
    r.loaded.emplace(key, bundle);
    return bundle;
}
}  // namespace

AssetBundle::AssetBundle(std::string path, std::shared_ptr<assets::BundleArchive> archive)
    : path_(std::move(path)), archive_(std::move(archive)) {}

AssetBundle::~AssetBundle() = default;

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    // Looks before opening, so a file that is already loaded isn't opened a second time.
    if (assets::Registry().loaded.count(KeyOf(path))) {
        Log::Error("[AssetBundle] " + path + " can't be loaded: it is already loaded");
        return nullptr;
    }
    std::string error;
    auto archive = assets::BundleArchive::Open(path, error);
    if (!archive) {
        Log::Error("[AssetBundle] can't open " + path + ": " + error);
        return nullptr;
    }
    return Adopt(path, std::move(archive));
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
    auto request = std::make_shared<AssetBundleCreateRequest>();
    const uint64_t generation = assets::BundleGeneration();
    // Everything the job holds moves on to the main thread, so nothing of the
    // engine is released on the loader thread.
    assets::LoaderThread::Enqueue([request, path, generation]() mutable {
        std::string error;
        auto archive = assets::BundleArchive::Open(path, error);
        MainThread::Post([request = std::move(request), path, generation, archive = std::move(archive),
                          error]() mutable {
            // For an outdated load the opened archive is discarded without a log line, and the
            // request completes with a null bundle.
            if (generation == assets::BundleGeneration()) {
                if (archive) request->bundle_ = Adopt(path, std::move(archive));
                else Log::Error("[AssetBundle] can't open " + path + ": " + error);
            }
            request->SetProgress(1);
            request->Complete();
        });
    });
    return request;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<std::shared_ptr<AssetBundle>> all;
    for (const auto& [key, bundle] : assets::Registry().loaded) all.push_back(bundle);
    return all;
}

std::optional<std::string> AssetBundle::FindLoadedSceneText(const std::string& sceneName) {
    // The map is sorted by key, so the first match follows path order, not load order: of a.zip
    // and b.zip in one folder, a.zip answers even when it was loaded later.
    for (const auto& [key, bundle] : assets::Registry().loaded)
        if (auto text = bundle->ReadSceneText(sceneName)) return text;
    return std::nullopt;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    // Walks a copy of the list, because Unload erases the bundle from the registry map and would
    // invalidate an iterator over it.
    for (auto& bundle : GetAllLoadedAssetBundles()) bundle->Unload(unloadAllObjects);
}

std::shared_ptr<Object> AssetBundle::Materialize(uint64_t index, const std::string& entryName,
                                                 std::optional<std::vector<uint8_t>> bytes) {
    // Memory is searched even when bytes were passed: two asynchronous loads of one entry may both
    // have read it. The first to finish decodes, the second gets the same object and its bytes go
    // unused.
    auto it = loaded_.find(index);
    if (it != loaded_.end())
        if (auto alive = it->second.lock()) return alive;
    if (!bytes) return nullptr;
    std::shared_ptr<Object> asset = assets::DecodeAsset(entryName, std::move(*bytes));
    if (!asset) return nullptr;
    // Only a weak reference stays here, so the bundle doesn't keep its assets alive; that is left
    // to the asset store and to whoever uses them. Assigning by index also replaces an expired
    // reference.
    loaded_[index] = asset;
    assets::AssetStore::Keep(asset);
    return asset;
}

std::shared_ptr<Object> AssetBundle::LoadAsset(const std::string& name, const AssetType& type) {
    if (!archive_) {
        Log::Error("[AssetBundle] LoadAsset " + name + " from the unloaded bundle " + path_);
        return nullptr;
    }
    const auto* entry = archive_->Find(name);
    if (!entry) return nullptr;
    auto it = loaded_.find(entry->index);
    std::optional<std::vector<uint8_t>> bytes;
    // The archive is read only when no living object exists for the entry.
    if (it == loaded_.end() || it->second.expired()) {
        std::string error;
        bytes = archive_->Read(*entry, error);
        if (!bytes) {
            Log::Error("[AssetBundle] can't read " + entry->name + " from " + path_ + ": " + error);
            return nullptr;
        }
    }
    auto asset = Materialize(entry->index, entry->name, std::move(bytes));
    // The type is checked after decoding, so a request for the wrong type returns null but still
    // leaves the asset in memory, where a later request for the right type finds it without a
    // read.
    return type.Accepts(asset.get()) ? asset : nullptr;
}

std::shared_ptr<AssetRequest> AssetBundle::LoadAssetAsync(const std::string& name, const AssetType& type) {
    auto request = std::make_shared<AssetRequest>();
    // Keeps the bundle alive until the request is finished, even if the registry and the caller
    // let go of it meanwhile.
    auto self = std::static_pointer_cast<AssetBundle>(shared_from_this());
    const assets::BundleArchive::Entry* entry = archive_ ? archive_->Find(name) : nullptr;
    if (!entry) {
        if (!archive_) Log::Error("[AssetBundle] LoadAssetAsync " + name + " from the unloaded bundle " + path_);
        // Completes in a later frame like any load, with no asset.
        MainThread::Post([request] {
            request->SetProgress(1);
            request->Complete();
        });
        return request;
    }
    const uint64_t generation = assets::BundleGeneration();
    // The address is used in a later frame, so the type passed in must outlive the request; the
    // one AssetType::Of returns is held for that, a local copy is not.
    const AssetType* wanted = &type;
    // The index and name are copied out because the entry belongs to the archive, which Unload may
    // release before this runs.
    auto finish = [request, self, wanted, generation, index = entry->index, entryName = entry->name](
                      std::optional<std::vector<uint8_t>> bytes, const std::string& error) mutable {
        if (generation == assets::BundleGeneration()) {
            // Missing bytes with an empty error are no failure: that is how the path for an asset
            // already in memory calls this.
            if (!bytes && !error.empty())
                Log::Error("[AssetBundle] can't read " + entryName + " from " + self->path_ + ": " + error);
            auto asset = self->Materialize(index, entryName, std::move(bytes));
            if (wanted->Accepts(asset.get())) request->SetAsset(std::move(asset));
        }
        request->SetProgress(1);
        request->Complete();
    };
    auto it = loaded_.find(entry->index);
    if (it != loaded_.end() && !it->second.expired()) {
        MainThread::Post([finish]() mutable { finish(std::nullopt, {}); });
        return request;
    }
    // The job has its own reference to the archive and a copy of the entry, so an Unload during
    // the read doesn't pull the file away. It is mutable so that finish can really be moved on;
    // from a const capture the move would copy, leaving a reference to the bundle to be released
    // on the loader thread.
    assets::LoaderThread::Enqueue([archive = archive_, e = *entry, finish]() mutable {
        std::string error;
        auto bytes = archive->Read(e, error);
        archive.reset();  // the file may close here once the bundle was unloaded
        MainThread::Post([finish = std::move(finish), bytes = std::move(bytes), error]() mutable {
            finish(std::move(bytes), error);
        });
    });
    return request;
}

bool AssetBundle::Contains(const std::string& name) const { return archive_ && archive_->Find(name); }

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    if (archive_)
        for (const auto& e : archive_->entries()) names.push_back(e.name);
    return names;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
    return archive_ ? archive_->ScenePaths() : std::vector<std::string>{};
}

// The text isn't cached, so each call reads the entry from the archive again.
std::optional<std::string> AssetBundle::ReadSceneText(const std::string& sceneName) const {
    const auto* entry = archive_ ? archive_->FindScene(sceneName) : nullptr;
    if (!entry) return std::nullopt;
    std::string error;
    auto bytes = archive_->Read(*entry, error);
    if (!bytes) {
        Log::Error("[AssetBundle] can't read " + entry->name + " from " + path_ + ": " + error);
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

std::vector<std::pair<std::string, std::shared_ptr<Object>>> AssetBundle::LoadedAssets() const {
    std::vector<std::pair<std::string, std::shared_ptr<Object>>> alive;
    if (!archive_) return alive;
    // Follows the order of the archive's entries, not the order in which the assets were loaded.
    for (const auto& e : archive_->entries()) {
        auto it = loaded_.find(e.index);
        if (it == loaded_.end()) continue;
        if (auto asset = it->second.lock()) alive.emplace_back(e.name, std::move(asset));
    }
    return alive;
}

bool AssetBundle::KeepAsset(const std::string& name, const std::shared_ptr<Object>& asset) {
    const assets::BundleArchive::Entry* entry = archive_ ? archive_->Find(name) : nullptr;
    if (!entry || !asset) return false;
    // Replaces whatever was recorded for the entry, and weakly: the asset isn't handed to the
    // asset store here, so the caller must see to it that something holds it.
    loaded_[entry->index] = asset;
    return true;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (!archive_) return;
    if (unloadAllLoadedObjects) {
        // Assets that have already died are skipped. The others are marked destroyed before the
        // store is told to forget them, so code that still holds one has an object marked as
        // destroyed.
        for (auto& [index, weak] : loaded_)
            if (auto asset = weak.lock()) {
                if (auto* a = dynamic_cast<Asset*>(asset.get())) a->DestroyAsset();
                assets::AssetStore::Forget(asset.get());
            }
    }
    loaded_.clear();
    archive_.reset();
    auto self = shared_from_this();  // the registry may hold the last reference
    auto& loaded = assets::Registry().loaded;
    // Compares addresses instead of asking KeyOf for the key again, whose answer depends on the
    // file system and may differ once the file was moved or deleted.
    for (auto it = loaded.begin(); it != loaded.end(); ++it)
        if (it->second.get() == this) {
            loaded.erase(it);
            break;
        }
}

}  // namespace engine
