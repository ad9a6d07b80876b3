// Script view of the audio manager: AudioMgr, AudioConfig, AudioEntity, GameSound, AmbientSound.
#include "audio/ambient_sound.h"
#include "audio/audio_config.h"
#include "audio/audio_entity.h"
#include "audio/audio_mgr.h"
#include "audio/game_sound.h"
#include "lua/lua_class.h"
#include "lua/state_field.h"
#include "util/log.h"

// Properties given only a getter are for reading; those with a setter check or convert what a
// script assigns. Values kept behind functions that return a reference, such as ConfigID and mute,
// are bound through StateField instead of a member pointer.
SALVO_LUA_MODULE(audio) {
    using V = AudioConfig::VolumeType;
    lua::Class<AudioConfig>("AudioConfig")
        .Base<engine::DataAsset>()
        .Property("clip", [](const AudioConfig& c) { return c.clip.shared(); })
        .Field("loop", &AudioConfig::loop)
        // The category indexes the volume levels: anything else is refused and the value kept.
        .Property(
            "volume", [](const AudioConfig& c) { return c.volume; },
            [](AudioConfig& c, int64_t v) {
                // END is the bound and not a category, although scripts can see it in VolumeType.
                // Taking v as int64_t lets the check see the whole number before the cast narrows
                // it: 4294967296 is refused here, where 32 bits would have made it 0.
                if (v < 0 || v >= static_cast<int64_t>(V::END))
                    return util::LogError(
                        "AudioConfig.volume: {0} is not a volume category (0 to 2) of {1}; it stays {2}", v,
                        c.GetName(), static_cast<int32_t>(c.volume));
                c.volume = static_cast<V>(v);
            })
        .Enum<V>("VolumeType",
                 {{"NORMAL", V::NORMAL}, {"MINOR", V::MINOR}, {"FREQUENT", V::FREQUENT}, {"END", V::END}});
    // The maps keep the keys given at registration, so writing id or define here does not change
    // how the sound is found. cache and ignorePause are copied to an entity when it is made and
    // act from the next new one on. audio is set only for cached sounds.
    lua::Class<AudioMgr::AudioProp>("AudioMgr.AudioProp")
        .Field("define", &AudioMgr::AudioProp::define)
        .Field("id", &AudioMgr::AudioProp::id)
        .Field("res", &AudioMgr::AudioProp::res)
        .Field("cache", &AudioMgr::AudioProp::cache)
        .Field("ignorePause", &AudioMgr::AudioProp::ignorePause)
        .Field("isLoading", &AudioMgr::AudioProp::isLoading)
        .Property("config", [](const AudioMgr::AudioProp& p) { return p.config; })
        .Property("audio", [](const AudioMgr::AudioProp& p) { return p.audio.get(); });
    // The static functions find the run's manager themselves; objectContainer and Clear need the
    // object from Instance. The container should be set before the first sound, since new entities
    // are parented to it and Stop searches only its children.
    lua::Class<AudioMgr>("AudioMgr")
        .StaticProperty("Instance", []() -> AudioMgr& { return AudioMgr::Instance(); })
        .Property(
            "objectContainer", [](const AudioMgr& m) { return m.objectContainer.get(); },
            [](AudioMgr& m, engine::Transform* t) { m.objectContainer = t; })
        .StaticProperty("ConfigID", StateField<&AudioMgr::ConfigID>::Get, StateField<&AudioMgr::ConfigID>::Set)
        .Static("RegisterConfig", &AudioMgr::RegisterConfig, "id, define, resPath, cache, ignorePause",
                "define: the name Play takes; resPath: the clip's asset path; cache: keeps the sound's entity alive "
                "between plays; ignorePause: keeps playing while the listener is paused")
        .Static(
            "Play", [](int32_t id) { AudioMgr::Play(id); }, "id")
        .Static(
            "Play", [](int32_t id, std::function<void(int32_t)> cb) { AudioMgr::Play(id, std::move(cb)); },
            "id, callback")
        .Static(
            "Play", [](const std::string& define) { AudioMgr::Play(define); }, "define")
        .Static(
            "Play",
            [](const std::string& define, std::function<void(int32_t)> cb) { AudioMgr::Play(define, std::move(cb)); },
            "define, callback")
        .Static(
            "Play",
            [](AudioConfig* config, std::function<void(std::shared_ptr<AudioMgr::AudioProp>)> cb) {
                // Without a config nothing plays and the callback is not called.
                if (!config) return;
                // The manager keeps the config in a record that outlives this call, so it needs
                // shared ownership and not just the script's pointer.
                auto shared = std::static_pointer_cast<AudioConfig>(config->shared_from_this());
                // The callback runs before Play returns. The wrapper itself is never empty, so the
                // script's function has to be tested inside it.
                AudioMgr::Play(shared, [cb](const AudioMgr::PropPtr& p) {
                    if (cb) cb(p);
                });
            },
            "config, callback")
        .Static("Stop", &AudioMgr::Stop, "id")
        .Static("SetVolumeLevel", &AudioMgr::SetVolumeLevel, "index, volume")
        .Static("GetVolumeLevel", &AudioMgr::GetVolumeLevel, "index")
        .Static("Mute", &AudioMgr::Mute, "mute")
        .Method("Clear", &AudioMgr::Clear);
    // ignorePause reaches the audio source only in Start, so a later change has no effect on this
    // entity. playSecond is read on each Update, and the two auto flags when the sound stops.
    lua::Class<AudioEntity>("AudioEntity")
        .Base<engine::Component>()
        .Field("ignorePause", &AudioEntity::ignorePause)
        .Field("playSecond", &AudioEntity::playSecond)
        .Field("autoDestroy", &AudioEntity::autoDestroy)
        .Field("autoDeactive", &AudioEntity::autoDeactive)
        .Field("id", &AudioEntity::id)
        .Property("config", [](const AudioEntity& e) { return e.config; })
        .Property("audioSource", [](const AudioEntity& e) { return e.audioSource(); })
        .Method("Play", &AudioEntity::Play)
        .Method("Stop", &AudioEntity::Stop);
    // The two defines are read at each play, but Start reads autoPlay once to decide whether to
    // attach a listener: clearing it later does not make a button play.
    lua::Class<GameSound>("GameSound")
        .Base<engine::Component>()
        .Field("soundDefine", &GameSound::soundDefine)
        .Field("soundDefine2", &GameSound::soundDefine2)
        .Field("autoPlay", &GameSound::autoPlay)
        // The manager's hook: scripts may call it with a define or replace it.
        .StaticField("Play", &GameSound::Play)
        .StaticProperty("mute", StateField<&GameSound::mute>::Get, StateField<&GameSound::mute>::Set);
    // A new interval acts from the next Update, against the time already counted.
    lua::Class<AmbientSound>("AmbientSound")
        .Base<engine::Component>()
        .Field("sounds", &AmbientSound::sounds)
        .Field("interval", &AmbientSound::interval);
}
