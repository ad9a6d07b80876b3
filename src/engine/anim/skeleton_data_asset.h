#pragma once
// The data of a 2D skeletal animation as the animation runtime keeps it: here the
// animation names and durations that the game reads (no bones are posed headless).
// A data asset of class "SkeletonDataAsset":
//   {"class": "SkeletonDataAsset", "fields": {"animations": [{"name": "idle", "duration": 1.5}]}}
#include <optional>
#include <string>
#include <vector>

#include "engine/data_asset.h"

namespace engine {

class SkeletonDataAsset final : public DataAsset {
public:
    static constexpr const char* kAssetTypeName = "SkeletonDataAsset";
    struct Animation {
        std::string name;
        float duration = 0.0f;  // seconds
    };

    const std::vector<Animation>& animations() const { return animations_; }
    std::vector<std::string> AnimationNames() const;
    // Null when there is no animation of that name.
    const Animation* FindAnimation(const std::string& name) const;
    // Seconds; 0 (no log) for an unknown name.
    float GetAnimationDuration(const std::string& name) const;

    // For readers and tests: names are unique; a repeated name replaces the earlier one.
    void AddAnimation(std::string name, float duration);

private:
    std::vector<Animation> animations_;
};

}  // namespace engine
