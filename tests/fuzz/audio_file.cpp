// Sound files (WAV, Ogg Vorbis and whatever libsndfile takes) from bundles:
// decoded, then played, looping, for a few frames.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    auto clip = engine::AudioClip::LoadFromMemory(std::span<const uint8_t>(data, size), "fuzz");
    if (!clip) return 0;
    auto go = engine::GameObject::Create("sound");
    auto* source = go->AddComponent<engine::AudioSource>();
    source->clip = clip;
    source->loop = true;
    source->Play();
    source->PlayOneShot(clip, 0.5f);
    for (int i = 0; i < 3; ++i) engine::Engine::Step(0.1f);
    engine::Engine::Reset();
    return 0;
}
