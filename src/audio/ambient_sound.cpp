#include "audio/ambient_sound.h"

#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/time.h"
#include "util/log.h"

namespace {

int32_t UniformRange(int32_t min, int32_t max) { return engine::Random::Range(min, max); }

}  // namespace

namespace audio {
void RegisterAmbientSound() {
    engine::ComponentRegistry::Register<AmbientSound>("AmbientSound");
}
}  // namespace audio

void AmbientSound::Start() {
    engine::AudioSource* source = GetComponent<engine::AudioSource>();
    if (!source) source = gameObject()->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->loop = false;
    audioSource_ = source;
}

int32_t AmbientSound::Pick() {
    const auto& range = Range ? Range : UniformRange;
    const int32_t count = static_cast<int32_t>(sounds.size());
    int32_t index = range(0, count);
    if (index == prevIndex_) index = range(0, count);
    prevIndex_ = index;
    return index;
}

void AmbientSound::Update() {
    lastPlay_ += engine::Time::deltaTime();
    if (lastPlay_ <= interval) return;
    engine::AudioSource* source = audioSource_.get();
    if (sounds.empty() || !source) {
        util::LogError("[AmbientSound] {0} has no clip to play", name());
        lastPlay_ = 0;
        return;
    }
    const auto& clip = sounds[static_cast<size_t>(Pick())];
    source->PlayOneShot(clip);
    lastPlay_ = clip ? -clip->length() : 0;
}
