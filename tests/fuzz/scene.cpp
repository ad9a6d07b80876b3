// Scene descriptions and object templates from bundles.
#include "engine/engine.h"
#include "engine/object_template.h"
#include "engine/scene.h"
#include "fuzz_support.h"

// Feeds the same text to the scene loader and the template parser, steps one 0.02 s frame over
// whatever was created, then resets the engine so that one input's objects don't reach the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::string text = fuzz::Text(data, size);
    engine::SceneManager::LoadSceneFromText("fuzz", text, engine::LoadSceneMode::Single);
    if (auto tpl = engine::ObjectTemplate::Parse(text, "fuzz.prefab")) tpl->Instantiate();
    engine::Engine::Step(0.02f);
    engine::Engine::Reset();
    return 0;
}
