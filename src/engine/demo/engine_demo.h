#pragma once
// A small self-contained run of the engine: loads a scene description, steps
// it with a fixed delta and reports what happened. Backs `salvo engine-demo`.
#include <cstdint>
#include <string>

namespace engine::demo {

struct DemoOptions {
    std::string sceneFile;
    int32_t frames = 120;
    float fixedDt = 1.0f / 60.0f;
};

struct DemoReport {
    bool loaded = false;
    int32_t frames = 0;
    float time = 0;
    int64_t objectsCreated = 0;
    int64_t objectsDestroyed = 0;
    int32_t liveObjects = 0;
};

DemoReport RunEngineDemo(const DemoOptions& options);

}  // namespace engine::demo
