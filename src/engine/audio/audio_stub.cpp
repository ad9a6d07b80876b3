// Placeholder bodies so the interface links.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/audio_source.h"

namespace engine {
AudioClip::AudioClip(std::string name, int32_t c, int32_t f, std::vector<float> d)
    : Asset(std::move(name)), channels_(c), frequency_(f), data_(std::move(d)) {}
// Both loaders ignore their input and return null without an error line; Create does build a clip
// from the samples it is given.
std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::string&) { return nullptr; }
std::shared_ptr<AudioClip> AudioClip::LoadFromMemory(std::span<const uint8_t>, const std::string&) { return nullptr; }
std::shared_ptr<AudioClip> AudioClip::Create(const std::string& n, int32_t c, int32_t f, std::vector<float> s) {
    return std::make_shared<AudioClip>(n, c, f, std::move(s));
}
AudioSource::AudioSource(const AudioSource& o) : Component(o), clip(o.clip), loop(o.loop), playOnAwake(o.playOnAwake),
    mute(o.mute), ignoreListenerPause(o.ignoreListenerPause), spatialBlend(o.spatialBlend), volume_(o.volume_), pitch_(o.pitch_) {}
// There is nothing to unregister, because OnEnable here puts the source in no list.
AudioSource::~AudioSource() = default;
// Stored as given, without a clamp: after SetVolume(2), volume() returns 2.
void AudioSource::SetVolume(float v) { volume_ = v; }
void AudioSource::SetPitch(float p) { pitch_ = p; }
void AudioSource::Play() {}
// The clip is let go at once. No method here adds a voice, so hasVoices() stays false.
void AudioSource::PlayOneShot(std::shared_ptr<AudioClip>, float) {}
void AudioSource::Stop() {}
void AudioSource::Pause() {}
void AudioSource::UnPause() {}
bool AudioSource::isPlaying() const { return false; }
float AudioSource::time() const { return 0; }
void AudioSource::SetTime(float) {}
int32_t AudioSource::timeSamples() const { return 0; }
void AudioSource::OnEnable() {}
void AudioSource::OnDisable() {}
void AudioSource::Render(float*, int32_t, int32_t, bool, float) {}
bool AudioListener::pause() { return false; }
void AudioListener::SetPause(bool) {}
float AudioListener::volume() { return 1; }
void AudioListener::SetVolume(float) {}
// The same result as for a file that cannot be opened, but nothing is logged.
bool AudioOutput::StartRecording(const std::string&) { return false; }
bool AudioOutput::StopRecording() { return false; }
bool AudioOutput::isRecording() { return false; }
int64_t AudioOutput::recordedFrames() { return 0; }
void AudioOutput::Advance(double) {}
void AudioOutput::Reset() {}
}  // namespace engine
