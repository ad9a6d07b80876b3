/*
 * Holds a list of animation names with durations, fills it from the "animations" array of a data
 * asset description and answers lookups by name. RegisterSkeletonDataAsset ties ReadSkeleton to
 * the class name. ReadSkeleton passes every usable entry through AddAnimation, which is what keeps
 * the names unique.
 */
#include "engine/anim/skeleton_data_asset.h"

#include <rapidjson/document.h>

#include "engine/json_check.h"
#include "engine/log.h"

namespace engine {

std::vector<std::string> SkeletonDataAsset::AnimationNames() const {
    std::vector<std::string> names;
    names.reserve(animations_.size());
    for (const auto& a : animations_) names.push_back(a.name);
    return names;
}

// The pointer leads into the vector, so an AddAnimation that appends can leave it dangling.
const SkeletonDataAsset::Animation* SkeletonDataAsset::FindAnimation(const std::string& name) const {
    for (const auto& a : animations_)
        if (a.name == name) return &a;
    return nullptr;
}

float SkeletonDataAsset::GetAnimationDuration(const std::string& name) const {
    const Animation* a = FindAnimation(name);
    return a ? a->duration : 0.0f;
}

void SkeletonDataAsset::AddAnimation(std::string name, float duration) {
    // A repeated name keeps its first position: idle 1.0, run 0.8, idle 1.5 ends as idle 1.5, run
    // 0.8.
    for (auto& a : animations_)
        if (a.name == name) {
            a.duration = duration;
            return;
        }
    animations_.push_back({std::move(name), duration});
}

namespace {

// Bounds what a damaged file can make us hold.
constexpr rapidjson::SizeType kMaxAnimations = 4096;

void ReadSkeleton(SkeletonDataAsset& asset, const rapidjson::Value& fields) {
    json::FieldAudit::Note(fields, "animations", json::FieldKind::Array);
    auto it = fields.FindMember("animations");
    // A missing field is no error: the asset just has no animations.
    if (it == fields.MemberEnd()) return;
    if (!it->value.IsArray()) {
        Log::Error("[SkeletonDataAsset] " + asset.GetName() + ": \"animations\" must be an array");
        return;
    }
    const auto& list = it->value;
    // Refuses the whole list instead of cutting it: 4097 entries add none.
    if (list.Size() > kMaxAnimations) {
        Log::Error("[SkeletonDataAsset] " + asset.GetName() + ": too many animations");
        return;
    }
    for (const auto& entry : list.GetArray()) {
        if (!entry.IsObject() || !entry.HasMember("name") || !entry["name"].IsString()) {
            Log::Error("[SkeletonDataAsset] " + asset.GetName() + ": an animation without a name is skipped");
            continue;
        }
        float duration = 0.0f;
        if (auto d = entry.FindMember("duration"); d != entry.MemberEnd() && d->value.IsNumber())
            duration = d->value.GetFloat();
        // Written as a negation so that NaN, which fails every comparison, becomes 0 just as -2
        // does.
        if (!(duration >= 0.0f)) duration = 0.0f;
        asset.AddAnimation(entry["name"].GetString(), duration);
    }
}

}  // namespace

void RegisterSkeletonDataAsset() { DataAssetRegistry::Register<SkeletonDataAsset>("SkeletonDataAsset", &ReadSkeleton); }

}  // namespace engine
