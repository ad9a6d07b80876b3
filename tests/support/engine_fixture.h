#pragma once
// The base of tests that run the engine: each test runs in a root of its own
// (engine::Services), so it starts from nothing and leaves nothing behind.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/services.h"

namespace testing_support {

// Runs `n` frames of `dt` seconds each.
inline void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) engine::Engine::Step(dt);
}

class EngineTest : public ::testing::Test {
protected:
    static void Frames(int n, float dt) { testing_support::Frames(n, dt); }

    // The scenes unload at the end of the test body, while the members of the
    // test (journals, script environments) that their objects reach still live.
    void TearDown() override { root_.Clear(); }

    engine::Services root_;
};

}  // namespace testing_support
