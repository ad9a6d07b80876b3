#pragma once
// What the asset layer holds during a run, in the root (Services): the assets
// kept until unused, the resources by file and the sprite atlases bound by tag.
// It goes after what it was built for (the scenes that use assets go first):
// the loader thread ends, the bundles are forgotten, then what it holds goes.
// Main thread only.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/object.h"
#include "engine/sprite_atlas.h"

namespace engine::assets {

struct AssetsState {
    AssetsState();
    AssetsState(const AssetsState&) = delete;
    AssetsState& operator=(const AssetsState&) = delete;
    ~AssetsState();

    // AssetStore: every loaded asset until nothing else holds it.
    std::vector<std::shared_ptr<Object>> held;
    int32_t unloadHookId = 0;  // SceneManager's UnloadUnusedAssets hook, once one asset is kept
    // Resources taken from files, by file path, while they live.
    std::unordered_map<std::string, std::weak_ptr<Object>> resources;
    // SpriteAtlasManager: atlases bound to their tags (weakly), and who waits for one.
    std::unordered_map<std::string, std::weak_ptr<SpriteAtlas>> boundAtlases;
    std::unordered_map<std::string, std::vector<SpriteAtlasManager::Bound>> pendingAtlases;
};

AssetsState& Layer();

}  // namespace engine::assets
