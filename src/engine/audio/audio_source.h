#pragma once
// Plays audio clips. Sources advance on the unscaled clock, sample exact, at the
// start of each frame (so a sound played in a frame starts at that frame's time);
// there is no device headless, but an AudioOutput recording mixes every source
// into a file. Sources are two-dimensional: position and spatial blend are kept,
// not applied.
//
// Play starts `clip` from the beginning (replacing its previous play); PlayOneShot
// adds an independent voice of another clip that `Stop` also ends; `time` is the
// position of the Play voice. A disabled or destroyed source falls silent.
// While AudioListener::pause is set, sources without `ignoreListenerPause` hold
// still and are silent.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/component.h"

namespace engine {

class AudioSource final : public Component {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    bool ignoreListenerPause = false;
    float spatialBlend = 0.0f;

    float volume() const { return volume_; }
    void SetVolume(float v);  // clamped to 0..1
    float pitch() const { return pitch_; }
    void SetPitch(float p);   // clamped to -3..3; a negative pitch is taken as its size

    void Play();
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    void Stop();
    void Pause();
    void UnPause();
    // The Play voice or a one-shot is sounding (paused sources are not playing).
    bool isPlaying() const;
    // Seconds into the clip of the Play voice; setting seeks (clamped to the clip).
    float time() const;
    void SetTime(float seconds);
    int32_t timeSamples() const;

    void OnEnable() override;
    void OnDisable() override;

    // A sounding clip (for the mixer).
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double position = 0;  // in the clip's sample frames
        float volumeScale = 1.0f;
        bool loop = false;
    };
    // Renders `frames` output frames at `rate` into `out` (stereo, interleaved,
    // added to what is there) and advances. `out` may be null: only advance.
    void Render(float* out, int32_t frames, int32_t rate, bool listenerPaused, float listenerVolume);
    bool hasVoices() const { return main_.has_value() || !oneShots_.empty(); }

private:
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool paused_ = false;
    std::optional<Voice> main_;  // no heap use per play: sources are pooled with effects
    std::vector<Voice> oneShots_;
};

// The listener: global volume and pause of every source.
class AudioListener final : public Component {
public:
    AudioListener() = default;
    AudioListener(const AudioListener& other) = default;
    static bool pause();
    static void SetPause(bool pause);
    static float volume();
    static void SetVolume(float v);  // clamped to 0..1
};

}  // namespace engine
