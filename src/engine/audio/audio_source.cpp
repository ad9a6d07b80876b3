/*
 * Keeps the voices of a source and mixes them into stereo output. Enabling adds a source to the
 * Mixer, and disabling or destroying takes it out. Render walks the Play voice and the one-shots
 * through RenderVoice and drops those that have ended, while Play, Stop and the setters change
 * state that the next Render reads. The listener's pause and volume sit in the Mixer and reach
 * Render as arguments.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/mixer.h"
#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/log.h"
#include "engine/services.h"

namespace engine {

namespace audio {
Mixer& Mixer::Get() { return Services::Current().Get<Mixer>(); }
void Mixer::Add(AudioSource* s) {
    // A source listed twice would advance and sound twice in each mix.
    if (std::find(sources.begin(), sources.end(), s) == sources.end()) sources.push_back(s);
}
void Mixer::Remove(AudioSource* s) { std::erase(sources, s); }
}  // namespace audio

// Copies the settings but neither the voices nor the pause, so a copy starts silent; it joins the
// Mixer when it is enabled.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o), clip(o.clip), loop(o.loop), playOnAwake(o.playOnAwake), mute(o.mute),
      ignoreListenerPause(o.ignoreListenerPause), spatialBlend(o.spatialBlend), volume_(o.volume_), pitch_(o.pitch_) {}

// The Mixer holds plain pointers, so one left behind would dangle.
AudioSource::~AudioSource() { audio::Mixer::Get().Remove(this); }

// NaN would pass through std::clamp, so a value that is not finite is dropped and the old volume
// stays.
void AudioSource::SetVolume(float v) { volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : volume_; }
void AudioSource::SetPitch(float p) { pitch_ = std::isfinite(p) ? std::clamp(p, -3.0f, 3.0f) : pitch_; }

void AudioSource::OnEnable() {
    audio::Mixer::Get().Add(this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    audio::Mixer::Get().Remove(this);
}

// Restarts the Play voice and lifts a pause; one-shots carry on. Without a clip the old Play voice
// is dropped.
void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Error("[AudioSource] " + name() + ": cannot play a disabled audio source");
        return;
    }
    paused_ = false;
    if (!clip) {
        main_.reset();
        return;
    }
    main_ = Voice{clip, 0.0, 1.0f, true};
}

// Does not lift a pause: a shot added while the source is paused waits until the pause ends.
void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> shot, float volumeScale) {
    if (!shot) return;
    if (!isActiveAndEnabled()) {
        Log::Error("[AudioSource] " + name() + ": cannot play a disabled audio source");
        return;
    }
    oneShots_.push_back(Voice{std::move(shot), 0.0, std::max(volumeScale, 0.0f), false});
}

void AudioSource::Stop() {
    main_.reset();
    oneShots_.clear();
    paused_ = false;
}

void AudioSource::Pause() { paused_ = true; }
void AudioSource::UnPause() { paused_ = false; }

bool AudioSource::isPlaying() const { return !paused_ && hasVoices(); }

float AudioSource::time() const {
    if (!main_ || !main_->clip || main_->clip->frequency() <= 0) return 0.0f;
    return float(main_->position / main_->clip->frequency());
}

void AudioSource::SetTime(float seconds) {
    if (!main_ || !main_->clip || !std::isfinite(seconds)) return;
    // Seeking to the very end is allowed: the next render that advances the source ends a plain
    // voice and wraps a looping one to 0.
    main_->position = std::clamp(double(seconds) * main_->clip->frequency(), 0.0, double(main_->clip->samples()));
}

int32_t AudioSource::timeSamples() const { return main_ ? int32_t(main_->position) : 0; }

namespace {

// Adds the voice into `out`; false once it has ended.
bool RenderVoice(AudioSource::Voice& v, bool loops, float* out, int32_t frames, int32_t rate, float gain, float pitch) {
    const AudioClip* c = v.clip.get();
    const int32_t length = c ? c->samples() : 0;
    if (length <= 0) return false;
    // Clip frames moved per output frame: a 44100 Hz clip at pitch 1 into 48000 Hz moves 0.91875.
    // Pitch 0 holds the position, so the voice does not run out.
    const double step = double(c->frequency()) * std::abs(pitch) / double(rate);
    if (!out) {
        // Without output the position moves in one jump; 2300 in a looping clip of 1000 frames
        // wraps to 300.
        v.position += step * frames;
        if (v.position < length) return true;
        if (!loops) return false;
        v.position = std::fmod(v.position, double(length));
        return true;
    }
    const int channels = c->channels();
    const float* data = c->data().data();
    const float g = gain * v.volumeScale;
    for (int32_t i = 0; i < frames; ++i) {
        if (v.position >= length) {
            if (!loops) return false;
            v.position = std::fmod(v.position, double(length));
        }
        const int32_t a = int32_t(v.position);
        // After the last frame comes the first when looping, else the last again, so the blend
        // stays inside the data.
        const int32_t b = a + 1 < length ? a + 1 : (loops ? 0 : a);
        // Position 2.25 lies a quarter of the way from frame 2 to frame 3: values 0.4 and 0.8 give
        // 0.5.
        const float t = float(v.position - a);
        const float* fa = data + size_t(a) * size_t(channels);
        const float* fb = data + size_t(b) * size_t(channels);
        const float left = fa[0] + (fb[0] - fa[0]) * t;
        // Mono goes to both sides; channels past the second are not mixed.
        const float right = channels > 1 ? fa[1] + (fb[1] - fa[1]) * t : left;
        out[2 * i] += left * g;
        out[2 * i + 1] += right * g;
        v.position += step;
    }
    return v.position < length || loops;
}

}  // namespace

void AudioSource::Render(float* out, int32_t frames, int32_t rate, bool listenerPaused, float listenerVolume) {
    // Returning here keeps the positions where they are. Mute only zeroes the gain, so muted
    // voices still advance and end on time.
    if (paused_ || (listenerPaused && !ignoreListenerPause)) return;
    const float gain = mute ? 0.0f : volume_ * listenerVolume;
    if (main_ && !RenderVoice(*main_, loop, out, frames, rate, gain, pitch_)) main_.reset();
    std::erase_if(oneShots_, [&](Voice& v) { return !RenderVoice(v, false, out, frames, rate, gain, pitch_); });
}

bool AudioListener::pause() { return audio::Mixer::Get().listenerPaused; }
void AudioListener::SetPause(bool pause) { audio::Mixer::Get().listenerPaused = pause; }
float AudioListener::volume() { return audio::Mixer::Get().listenerVolume; }
void AudioListener::SetVolume(float v) {
    if (std::isfinite(v)) audio::Mixer::Get().listenerVolume = std::clamp(v, 0.0f, 1.0f);
}

void RegisterAudioSource() {
    ComponentRegistry::Register<AudioSource>("AudioSource",
                                             [](AudioSource& s, const rapidjson::Value& f, SceneReadContext&) {
                                                 s.loop = json::Bool(f, "loop", s.loop);
                                                 s.playOnAwake = json::Bool(f, "playOnAwake", s.playOnAwake);
                                                 s.mute = json::Bool(f, "mute", s.mute);
                                                 s.ignoreListenerPause =
                                                     json::Bool(f, "ignoreListenerPause", s.ignoreListenerPause);
                                                 s.spatialBlend = json::Float(f, "spatialBlend", s.spatialBlend);
                                                 // Volume and pitch go through the setters so that
                                                 // scene values are clamped too.
                                                 s.SetVolume(json::Float(f, "volume", s.volume()));
                                                 s.SetPitch(json::Float(f, "pitch", s.pitch()));
                                             });
    ComponentRegistry::Register<AudioListener>("AudioListener");
}

}  // namespace engine
