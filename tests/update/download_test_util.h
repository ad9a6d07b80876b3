#pragma once
// Runs frames while transfers finish on the network thread.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/engine.h"

namespace download_test {

// Steps frames until the condition holds; false after a generous limit so a
// broken download fails the test instead of hanging the suite.
inline bool StepUntil(const std::function<bool()>& condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine::Engine::Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) engine::Engine::Step(1.0f / 60.0f);
}

}  // namespace download_test
