#pragma once
// Sound data decoded to 32-bit float samples (interleaved by channel), loaded from
// WAV or Ogg Vorbis files (libsndfile). An asset: the asset layer decodes ".wav"
// and ".ogg" files to clips.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/asset.h"

namespace engine {

class AudioClip final : public Asset {
public:
    static constexpr const char* kAssetTypeName = "AudioClip";

    // Null, with one error line naming the file, when it cannot be read or decoded.
    static std::shared_ptr<AudioClip> LoadFromFile(const std::string& path);
    static std::shared_ptr<AudioClip> LoadFromMemory(std::span<const uint8_t> bytes, const std::string& name);
    // A clip from samples (interleaved); null with one error line for a bad shape.
    static std::shared_ptr<AudioClip> Create(const std::string& name, int32_t channels, int32_t frequency,
                                             std::vector<float> samples);

    // A silent clip held by the engine (as runtime-made assets are) until the
    // run ends, for scripts, whose handles of engine objects only watch them.
    static std::shared_ptr<AudioClip> CreateHeld(const std::string& name, int32_t lengthSamples, int32_t channels,
                                                 int32_t frequency);

    // Writes interleaved samples from sample frame `offsetSamples` on; what does not
    // fit is dropped. False (one error line) for an offset outside the clip.
    bool SetData(std::span<const float> samples, int32_t offsetSamples);

    // Seconds.
    float length() const { return frequency_ > 0 ? float(double(samples()) / frequency_) : 0.0f; }
    int32_t channels() const { return channels_; }
    int32_t frequency() const { return frequency_; }
    // Sample frames (one value per channel each).
    int32_t samples() const { return channels_ > 0 ? int32_t(data_.size() / size_t(channels_)) : 0; }
    const std::vector<float>& data() const { return data_; }

    AudioClip(std::string name, int32_t channels, int32_t frequency, std::vector<float> data);

private:
    int32_t channels_;
    int32_t frequency_;
    std::vector<float> data_;
};

}  // namespace engine
