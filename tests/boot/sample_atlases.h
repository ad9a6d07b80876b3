#pragma once
// A sample's sprite atlases as the game's loader delivers them: by tag, from the
// .spriteatlas files of one folder. Bindings are weak, so this holds the atlases.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/sprite_atlas.h"
#include "support/test_env.h"

namespace boot_test {

class SampleAtlases {
public:
    explicit SampleAtlases(std::filesystem::path dir) : dir_(std::move(dir)) {
        handler_ = engine::SpriteAtlasManager::atlasRequested.Add(
            [this](const std::string& tag, const engine::SpriteAtlasManager::Deliver& deliver) {
                const std::filesystem::path file = dir_ / (tag + ".spriteatlas");
                if (!std::filesystem::exists(file)) return;
                auto atlas = engine::SpriteAtlas::Parse(testing_support::ReadFile(file), tag, file.string());
                if (atlas) held_.push_back(atlas);
                deliver(atlas);
            });
    }
    ~SampleAtlases() { engine::SpriteAtlasManager::atlasRequested.Remove(handler_); }
    SampleAtlases(const SampleAtlases&) = delete;
    SampleAtlases& operator=(const SampleAtlases&) = delete;

    const std::vector<std::shared_ptr<engine::SpriteAtlas>>& held() const { return held_; }

private:
    std::filesystem::path dir_;
    int32_t handler_ = 0;
    std::vector<std::shared_ptr<engine::SpriteAtlas>> held_;
};

}  // namespace boot_test
