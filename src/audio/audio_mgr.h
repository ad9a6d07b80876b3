#pragma once
// Plays sounds by numeric id or symbolic define registered at run time, or
// straight from a configuration asset. Each playing sound is an object with an
// AudioEntity under objectContainer; cached sounds keep theirs between plays,
// the others destroy it when they end. Three volume levels scale sounds by
// category; GameSound::mute silences new sounds. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "audio/audio_config.h"
#include "audio/audio_entity.h"
#include "engine/ref.h"
#include "engine/services.h"
#include "engine/transform.h"

class AudioMgr final {
public:
    struct AudioProp {
        std::optional<std::string> define;
        int32_t id = 0;
        std::string res;
        bool cache = false;
        bool ignorePause = false;
        bool isLoading = false;
        std::shared_ptr<AudioConfig> config;
        engine::Ref<AudioEntity> audio;
    };
    using PropPtr = std::shared_ptr<AudioProp>;

    // The run's manager: a restarted game registers its sounds again.
    static AudioMgr& Instance();

    engine::Ref<engine::Transform> objectContainer;
    // The next id of a configuration played by itself; it counts on across restarts.
    static int32_t& ConfigID();

    // A repeated id or define throws std::invalid_argument (raised to the caller).
    static void RegisterConfig(int32_t id, const std::string& define, const std::string& resPath, bool cache,
                               bool ignorePause);
    static void Play(int32_t id, std::function<void(int32_t)> callback = {});
    static void Play(const std::string& define, std::function<void(int32_t)> callback = {});
    static void Play(const std::shared_ptr<AudioConfig>& config, std::function<void(const PropPtr&)> callback);
    static void Stop(int32_t id);
    static void SetVolumeLevel(int32_t index, float volume);
    static float GetVolumeLevel(int32_t index);
    static void Mute(bool mute);
    void Clear();

    const PropPtr* FindDefine(const std::string& define) const;
    const PropPtr* FindId(int32_t id) const;

private:
    friend engine::Services;
    AudioMgr();
    void PlayProp(const PropPtr& prop);
    void PlayAudio(const PropPtr& prop);
    void MakeEntity(const PropPtr& prop, const std::shared_ptr<AudioConfig>& config);

    std::unordered_map<std::string, PropPtr> defineMap_;
    std::unordered_map<int32_t, PropPtr> idMap_;
    // Sounds registered by playing an asset, by asset name.
    std::unordered_map<std::string, PropPtr> configMap_;
};
