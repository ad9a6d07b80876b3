#pragma once
// The configuration assets of effects and bullets (docs/effects.md): data
// assets whose templates and sounds are paths or inline objects.
#include <cstdint>
#include <memory>
#include <string>

#include "audio/audio_config.h"
#include "engine/anim/skeleton_data_asset.h"
#include "engine/data_asset.h"
#include "engine/prefab.h"
#include "loading/asset_ref.h"

class EffectConfig final : public engine::DataAsset {
public:
    static constexpr const char* kAssetTypeName = "EffectConfig";

    AssetRef<engine::Prefab> prefab;
    AssetRef<AudioConfig> audio;
    bool unscaleTime = false;
    int32_t sortingOrder = 0;
    bool onlyFollowPosition = false;
};

class BulletConfig final : public engine::DataAsset {
public:
    static constexpr const char* kAssetTypeName = "BulletConfig";

    AssetRef<engine::Prefab> fireEffectPrefab;
    AssetRef<engine::Prefab> flyEffectPrefab;
    AssetRef<engine::Prefab> hitEffectPrefab;
    AssetRef<engine::Prefab> hitDecalPrefab;
    float bulletMass = 0;
    float bulletHitForce = 0;
    AssetRef<AudioConfig> fireAudio;
    AssetRef<AudioConfig> flyAudio;
    AssetRef<AudioConfig> hitAudio;
};

// A 2D skeletal-animation data asset handed to scripts.
class SpineConfig final : public engine::DataAsset {
public:
    static constexpr const char* kAssetTypeName = "SpineConfig";

    AssetRef<engine::SkeletonDataAsset> data;
};
