/*
 * Fills sound assets from their JSON fields and registers that reader for asset files. Inline
 * sounds go through the same ReadFields, so both forms follow the same rules.
 */
#include "audio/audio_config.h"

#include <rapidjson/document.h>

#include "engine/json_check.h"
#include "engine/json_fields.h"

namespace audio {
void RegisterAudioConfig() {
    engine::DataAssetRegistry::Register<AudioConfig>("AudioConfig", &AudioConfig::ReadFields);
}
}  // namespace audio

void AudioConfig::ReadFields(AudioConfig& config, const rapidjson::Value& fields) {
    if (auto clip = engine::json::Member(fields, "clip", engine::json::FieldKind::AssetPath); clip && clip->IsString())
        config.clip = AssetRef<engine::AudioClip>::Path(clip->GetString());
    config.loop = engine::json::Bool(fields, "loop", config.loop);
    const int32_t volume = engine::json::Int(fields, "volume", static_cast<int32_t>(config.volume));
    // The category later selects one of three volume levels, so the number is checked before the
    // cast: 2 stays FREQUENT, while -1 and 3 (END) become NORMAL.
    config.volume = volume >= 0 && volume < 3 ? static_cast<VolumeType>(volume) : VolumeType::NORMAL;
}

std::shared_ptr<AudioConfig> AudioConfig::FromFields(const rapidjson::Value& fields, const std::string& name) {
    auto config = std::make_shared<AudioConfig>();
    config->SetName(name);
    ReadFields(*config, fields);
    return config;
}
