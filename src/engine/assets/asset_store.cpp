/*
 * Keeps one strong reference per asset in a list and frees those that nothing else references. The
 * first Keep hooks FreeUnused into the scene manager's clean-up, and Reset removes that hook
 * again, so a later Keep can register anew.
 */
#include "engine/assets/asset_store.h"

#include <algorithm>
#include <vector>

#include "engine/scene.h"

namespace engine::assets {

namespace {
struct StoreState {
    std::vector<std::shared_ptr<Object>> held;
    int32_t hookId = 0;
};
StoreState& State() {
    static StoreState state;
    return state;
}
}  // namespace

void AssetStore::Keep(const std::shared_ptr<Object>& asset) {
    if (!asset) return;
    auto& s = State();
    if (s.hookId == 0) s.hookId = SceneManager::AddUnloadUnusedAssetsHook([] { FreeUnused(); });
    if (std::find(s.held.begin(), s.held.end(), asset) == s.held.end()) s.held.push_back(asset);
}

void AssetStore::Forget(const Object* asset) {
    std::erase_if(State().held, [asset](const auto& p) { return p.get() == asset; });
}

int32_t AssetStore::FreeUnused() {
    // Freeing one asset may release the last hold on another (an atlas and its
    // sprites), so repeat until a pass frees nothing.
    auto& held = State().held;
    int32_t freed = 0;
    for (;;) {
        std::vector<std::shared_ptr<Object>> unused;
        for (auto it = held.begin(); it != held.end();) {
            // A count of 1 is the list's own reference; weak references, such as a bundle's cache,
            // don't count.
            if (it->use_count() == 1) {
                // Moved aside so that destructors run after the scan, not while the list is being
                // walked.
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

int32_t AssetStore::Count() { return static_cast<int32_t>(State().held.size()); }

void AssetStore::Reset() {
    auto& s = State();
    // The list is emptied before the assets are released at the end of the function.
    auto held = std::move(s.held);
    s.held.clear();
    if (s.hookId != 0) SceneManager::RemoveUnloadUnusedAssetsHook(s.hookId);
    s.hookId = 0;
}

}  // namespace engine::assets
