/*
 * Presents the store, loader and bundles as one set of calls, with Reset tearing them down
 * together.
 */
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/assets/asset_store.h"
#include "engine/assets/loader_thread.h"
#include "engine/resources.h"
#include "engine/sprite_atlas.h"

namespace engine {

namespace assets {
// Declared by hand, so keep these in step with their definitions.
std::unordered_map<std::string, std::weak_ptr<Object>>& ResourceIndex();
void ForgetAllBundles();
}  // namespace assets

int32_t Assets::UnloadUnused() { return assets::AssetStore::FreeUnused(); }
void Assets::Keep(const std::shared_ptr<Object>& asset) { assets::AssetStore::Keep(asset); }
int32_t Assets::LoadedCount() { return assets::AssetStore::Count(); }
void Assets::WaitForLoaderIdle() { assets::LoaderThread::WaitIdle(); }

void Assets::Reset() {
    // The loader stops first and the bundles are forgotten next, which also makes already posted
    // completions stale. The store comes last and drops the strong references.
    assets::LoaderThread::Shutdown();
    assets::ForgetAllBundles();
    assets::ResourceIndex().clear();
    SpriteAtlasManager::Reset();
    assets::AssetStore::Reset();
}

}  // namespace engine
