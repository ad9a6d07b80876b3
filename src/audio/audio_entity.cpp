/*
 * Runs one sound from activation to its end. Start prepares the source from config, then
 * EnableStep resets the clock and calls Play; Update notices the end and calls Stop. Config must
 * be set before Start, the only place where clip, loop and volume are copied to the source.
 */
#include "audio/audio_entity.h"

#include "audio/audio_mgr.h"
#include "audio/game_sound.h"
#include "engine/game_object.h"
#include "engine/time.h"

void AudioEntity::Start() {
    engine::AudioSource* source = audioSource_.get();
    if (!source) {
        source = gameObject()->GetComponent<engine::AudioSource>();
        if (!source) source = gameObject()->AddComponent<engine::AudioSource>();
        audioSource_ = source;
    }
    if (config) {
        source->clip = config->clip.shared();
        source->loop = config->loop;
        source->SetVolume(AudioMgr::GetVolumeLevel(static_cast<int32_t>(config->volume)));
    }
    source->playOnAwake = false;
    source->spatialBlend = 0;
    source->ignoreListenerPause = ignorePause;
    EnableStep();
}

// Each activation after the first start restarts the sound.
void AudioEntity::OnEnable() {
    // Before Start there is no prepared source; Start makes the first EnableStep call itself.
    if (started()) EnableStep();
}

void AudioEntity::EnableStep() {
    if (engine::AudioSource* source = audioSource_.get()) source->SetEnabled(true);
    elapseTime_ = 0;
    played_ = false;
    Play();
}

void AudioEntity::Play() {
    engine::AudioSource* source = audioSource_.get();
    if (!config || !source) return;
    // A muted sound ends at once through Stop, so its object does not stay active without playing.
    if (GameSound::mute()) {
        Stop();
        return;
    }
    source->Play();
    played_ = true;
}

void AudioEntity::Update() {
    engine::AudioSource* source = audioSource_.get();
    if (played_ && source) {
        // The limit applies to looping sounds only, and a playSecond of 0 means no limit.
        const bool timeUp = config && config->loop && playSecond != 0 && elapseTime_ >= playSecond;
        if (timeUp || !source->isPlaying()) Stop();
    }
    elapseTime_ += engine::Time::deltaTime();
}

void AudioEntity::Stop() {
    if (engine::AudioSource* source = audioSource_.get(); source && source->isPlaying()) source->Stop();
    // autoDestroy wins when both flags are set.
    if (autoDestroy) engine::Destroy(gameObject());
    else if (autoDeactive) gameObject()->SetActive(false);
}
