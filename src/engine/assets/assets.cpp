#include <memory>
#include <string>
#include <unordered_map>

#include "engine/assets/asset_store.h"
#include "engine/assets/assets_state.h"
#include "engine/assets/loader_thread.h"
#include "engine/main_thread.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/sprite_atlas.h"

namespace engine {

namespace assets {
void ForgetAllBundles();

// Posted loader results must still have a queue while the loader thread ends.
AssetsState::AssetsState() { MainThread::Join(); }

AssetsState::~AssetsState() {
    LoaderThread::Shutdown();
    ForgetAllBundles();
    resources.clear();
    boundAtlases.clear();
    pendingAtlases.clear();
    SpriteAtlasManager::atlasRequested.Clear();
    auto kept = std::move(held);
    held.clear();
    if (unloadHookId != 0) SceneManager::RemoveUnloadUnusedAssetsHook(unloadHookId);
}

AssetsState& Layer() { return Services::Current().Get<AssetsState>(); }
}  // namespace assets

int32_t Assets::UnloadUnused() { return assets::AssetStore::FreeUnused(); }
void Assets::Keep(const std::shared_ptr<Object>& asset) { assets::AssetStore::Keep(asset); }
int32_t Assets::LoadedCount() { return assets::AssetStore::Count(); }
void Assets::WaitForLoaderIdle() { assets::LoaderThread::WaitIdle(); }

void Assets::Reset() {
    assets::Layer();  // the loader thread ends and the bundles go even if this run used none
    Services::Current().Reset<assets::AssetsState>();
}

}  // namespace engine
