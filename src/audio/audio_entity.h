#pragma once
// The component of each sound object under the audio manager's container:
// plays its configuration once (or looping, for at most playSecond seconds),
// then destroys or deactivates its object.
#include <cstdint>
#include <memory>

#include "audio/audio_config.h"
#include "engine/audio/audio_source.h"
#include "engine/component.h"
#include "engine/ref.h"

class AudioEntity : public engine::Component {
public:
    std::shared_ptr<AudioConfig> config;
    bool ignorePause = false;
    float playSecond = 0;
    bool autoDestroy = false;
    bool autoDeactive = true;
    int32_t id = 0;

    void Play();
    void Stop();

    engine::AudioSource* audioSource() const { return audioSource_.get(); }
    bool played() const { return played_; }

    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    void EnableStep();

    engine::Ref<engine::AudioSource> audioSource_;
    float elapseTime_ = 0;
    bool played_ = false;
};
