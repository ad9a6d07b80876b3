/*
 * Keeps one strong reference to each asset in the layer's held list and drops those that nobody
 * else shares, on demand or through the SceneManager hook that the first Keep installs.
 */
#include "engine/assets/asset_store.h"

#include <algorithm>
#include <vector>

#include "engine/assets/assets_state.h"
#include "engine/scene.h"

namespace engine::assets {

void AssetStore::Keep(const std::shared_ptr<Object>& asset) {
    if (!asset) return;
    auto& s = Layer();
    if (s.unloadHookId == 0) s.unloadHookId = SceneManager::AddUnloadUnusedAssetsHook([] { FreeUnused(); });
    if (std::find(s.held.begin(), s.held.end(), asset) == s.held.end()) s.held.push_back(asset);
}

void AssetStore::Forget(const Object* asset) {
    std::erase_if(Layer().held, [asset](const auto& p) { return p.get() == asset; });
}

int32_t AssetStore::FreeUnused() {
    // Freeing one asset may release the last hold on another (an atlas and its
    // sprites), so repeat until a pass frees nothing.
    auto& held = Layer().held;
    int32_t freed = 0;
    for (;;) {
        // Released assets are moved here first, so their destructors run at the end of the pass
        // and not while held is being walked.
        std::vector<std::shared_ptr<Object>> unused;
        for (auto it = held.begin(); it != held.end();) {
            // A count of 1 is the store's own hold; weak references do not count.
            if (it->use_count() == 1) {
                unused.push_back(std::move(*it));
                it = held.erase(it);
            } else {
                ++it;
            }
        }
        if (unused.empty()) return freed;
        freed += static_cast<int32_t>(unused.size());
    }
}

int32_t AssetStore::Count() { return static_cast<int32_t>(Layer().held.size()); }

}  // namespace engine::assets
