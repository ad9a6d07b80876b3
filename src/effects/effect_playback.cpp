// What an effect plays: its particle systems and its sound.
#include "audio/audio_mgr.h"
#include "effects/effect.h"
#include "engine/physics/collider.h"
#include "engine/transform.h"

// Fills the list that the particle methods below work on, so it has to run before them. Clearing
// first keeps a repeated call from listing a system twice.
void Effect::GatherParticles() {
    _shurikens.clear();
    for (engine::ParticleSystem* ps : gameObject()->GetComponentsInChildren<engine::ParticleSystem>(false))
        _shurikens.emplace_back(ps);
}

void Effect::SetParticlesUnscaled(bool unscaled) {
    for (auto& ref : _shurikens)
        if (engine::ParticleSystem* ps = ref.get()) ps->main.useUnscaledTime = unscaled;
}

void Effect::SetParticlesSorting(const std::string& layer, int32_t order) {
    for (auto& ref : _shurikens) {
        engine::ParticleSystem* ps = ref.get();
        engine::ParticleSystemRenderer* renderer = ps ? ps->renderer() : nullptr;
        if (!renderer) continue;
        renderer->SetSortingLayerName(layer);
        renderer->SetSortingOrder(order);
    }
}

// Also clears particles already emitted, so nothing is left to fade out.
void Effect::Stop() {
    for (auto& ref : _shurikens)
        if (engine::ParticleSystem* ps = ref.get()) ps->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
}

// One system still playing or alive is enough to return false. With no systems gathered the answer
// is true, and sound is not considered.
bool Effect::OneShotParticleSystemFinished() const {
    for (auto& ref : _shurikens)
        if (engine::ParticleSystem* ps = ref.get(); ps && (ps->isPlaying() || ps->IsAlive(true))) return false;
    return true;
}

bool Effect::HasSound() const { return audioSource_.get() != nullptr; }

// Needs a non-null audioConfig and adds a new source on each call; HasSound tells whether one
// exists. Clip, loop and volume are copied now, so later changes to audioConfig do not reach this
// source.
void Effect::MakeSound() {
    auto* source = gameObject()->AddComponent<engine::AudioSource>();
    if (!source) return;
    // Playback starts from PlaySound, not from the component waking up.
    source->playOnAwake = false;
    source->spatialBlend = 0;
    source->clip = audioConfig->clip.shared();
    source->loop = audioConfig->loop;
    source->SetVolume(AudioMgr::GetVolumeLevel(static_cast<int32_t>(audioConfig->volume)));
    audioSource_ = source;
}

void Effect::PlaySound() {
    if (engine::AudioSource* source = audioSource_.get()) source->Play();
}

bool Effect::SoundPlaying() const {
    engine::AudioSource* source = audioSource_.get();
    return source && source->isPlaying();
}

// Passes the contact on to the parent object; without a parent it is dropped.
void Effect::OnTriggerEnter(engine::Collider* other) {
    if (engine::Transform* parent = transform()->parent())
        engine::SendTriggerContact(parent->gameObject(), engine::TriggerContact::Enter, other);
}
