// Audio as scripts see it: AudioClip, AudioSource and AudioListener.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "lua/lua_class.h"

// Scripts reach only the members chained below, so a new C++ method needs an entry here before a
// script can call it.
SALVO_LUA_MODULE(engine_audio) {
    using engine::AudioClip;
    using engine::AudioListener;
    using engine::AudioSource;
    // The properties have a getter alone, so scripts change a clip's sound through SetData, which
    // takes the samples and the offset to write them at.
    lua::Class<AudioClip>("AudioClip")
        // AudioClip.Create(name, lengthSamples, channels, frequency, stream): a silent clip to fill.
        .Static(
            "Create",
            [](const std::string& name, int32_t lengthSamples, int32_t channels, int32_t frequency, bool) {
                // The fifth argument is unnamed and dropped here: passing true or false for stream
                // gives the same clip.
                return AudioClip::CreateHeld(name, lengthSamples, channels, frequency);
            },
            "name, lengthSamples, channels, frequency, stream", "stream: not read, the clip always holds its samples")
        .Method(
            "SetData",
            [](AudioClip& c, const std::vector<float>& samples, int32_t offset) { return c.SetData(samples, offset); },
            "samples, offset")
        .Property("length", &AudioClip::length)
        .Property("channels", &AudioClip::channels)
        .Property("frequency", &AudioClip::frequency)
        .Property("samples", &AudioClip::samples)
        .Property("name", [](const AudioClip& c) { return c.GetName(); });
    // Field entries bind the member itself, while volume, pitch and time go through setters, so a
    // script's write runs the same code as a C++ call. PlayOneShot is bound twice because a member
    // pointer carries no default arguments: the lambda lets C++ fill in the volume scale, the
    // pointer needs both values.
    lua::Class<AudioSource>("AudioSource")
        .Base<engine::Component>()
        .Field("clip", &AudioSource::clip)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute)
        .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
        .Property("pitch", &AudioSource::pitch, &AudioSource::SetPitch)
        .Property("time", &AudioSource::time, &AudioSource::SetTime)
        .Property("timeSamples", &AudioSource::timeSamples)
        .Property("isPlaying", &AudioSource::isPlaying)
        .Method("Play", &AudioSource::Play)
        .Method(
            "PlayOneShot", [](AudioSource& s, std::shared_ptr<AudioClip> c) { s.PlayOneShot(std::move(c)); }, "c")
        .Method("PlayOneShot", &AudioSource::PlayOneShot, "clip, volumeScale")
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
    // Both properties are static: they are set on the class, not on one listener object.
    lua::Class<AudioListener>("AudioListener")
        .Base<engine::Component>()
        .StaticProperty("pause", &AudioListener::pause, &AudioListener::SetPause)
        .StaticProperty("volume", &AudioListener::volume, &AudioListener::SetVolume);
}
