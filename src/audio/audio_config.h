#pragma once
// A sound as a data asset ("AudioConfig" in .asset files): the clip, whether it
// loops and its volume category. Its asset name names the sound.
#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/data_asset.h"
#include "loading/asset_ref.h"

class AudioConfig final : public engine::DataAsset {
public:
    static constexpr const char* kAssetTypeName = "AudioConfig";

    enum class VolumeType : int32_t { NORMAL = 0, MINOR = 1, FREQUENT = 2, END = 3 };

    AssetRef<engine::AudioClip> clip;
    bool loop = false;
    VolumeType volume = VolumeType::NORMAL;

    // Reads the fields object of an .asset file (also an inline sound of another asset).
    static void ReadFields(AudioConfig& config, const rapidjson::Value& fields);
    // An inline sound named `name`.
    static std::shared_ptr<AudioConfig> FromFields(const rapidjson::Value& fields, const std::string& name);
};
