#pragma once
// Game time as the frame loop advances it. Scaled time follows timeScale;
// unscaled time follows the frame steps as given. In deterministic runs
// (Engine::Step, Engine::RunFixed) realtimeSinceStartup is the simulated
// unscaled time; Engine::RunRealtime makes it the wall clock.
#include <cstdint>

#include "engine/services.h"

namespace engine {

namespace detail {
// What Time reports; the frame loop advances it.
struct TimeState {
    double time = 0;
    double unscaledTime = 0;
    double fixedTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int32_t frameCount = 0;
    bool inFixedStep = false;
    bool wallClock = false;
    double wallClockStart = 0;
};
inline TimeState& Times() { return Services::Current().Get<TimeState>(); }
}  // namespace detail

class Time final {
public:
    // Scaled seconds since start (during FixedUpdate: the fixed-step time).
    static float time() { return static_cast<float>(timeAsDouble()); }
    static double timeAsDouble();
    static float unscaledTime() { return static_cast<float>(detail::Times().unscaledTime); }
    static double unscaledTimeAsDouble() { return detail::Times().unscaledTime; }
    // Scaled seconds of this frame (during FixedUpdate: fixedDeltaTime).
    static float deltaTime();
    static float unscaledDeltaTime() { return detail::Times().unscaledDeltaTime; }
    static float timeScale() { return detail::Times().timeScale; }
    static void SetTimeScale(float scale) { detail::Times().timeScale = scale < 0 ? 0 : scale; }
    // Frames begun so far: 1 during the first frame.
    static int32_t frameCount() { return detail::Times().frameCount; }
    static float fixedDeltaTime() { return detail::Times().fixedDeltaTime; }
    static void SetFixedDeltaTime(float dt) {
        if (dt > 0) detail::Times().fixedDeltaTime = dt;
    }
    static float fixedTime() { return static_cast<float>(detail::Times().fixedTime); }
    // Caps the scaled time one frame adds to the fixed-step budget.
    static float maximumDeltaTime() { return detail::Times().maximumDeltaTime; }
    static void SetMaximumDeltaTime(float dt) {
        if (dt > 0) detail::Times().maximumDeltaTime = dt;
    }
    static float realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }
    static double realtimeSinceStartupAsDouble();
    static bool inFixedTimeStep() { return detail::Times().inFixedStep; }
};

}  // namespace engine
