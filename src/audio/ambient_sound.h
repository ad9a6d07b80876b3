#pragma once
// Plays random clips of a list on its object's audio source, `interval`
// seconds after the previous one ended. Not muted, not scaled by the volume levels.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/component.h"
#include "engine/ref.h"

class AmbientSound : public engine::Component {
public:
    std::vector<std::shared_ptr<engine::AudioClip>> sounds;
    float interval = 5;

    // A uniform integer in [min, max); replaceable so tests can fix the draws.
    static inline std::function<int32_t(int32_t, int32_t)> Range;

    int32_t prevIndex() const { return prevIndex_; }
    float lastPlay() const { return lastPlay_; }

    void Start() override;
    void Update() override;

private:
    int32_t Pick();

    float lastPlay_ = 0;
    engine::Ref<engine::AudioSource> audioSource_;
    int32_t prevIndex_ = -1;
};
