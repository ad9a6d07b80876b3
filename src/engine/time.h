#pragma once
// Game time as the frame loop advances it. Scaled time follows timeScale;
// unscaled time follows the frame steps as given. In deterministic runs
// (Engine::Step, Engine::RunFixed) realtimeSinceStartup is the simulated
// unscaled time; Engine::RunRealtime makes it the wall clock.
#include <cstdint>

namespace engine {

class Time final {
public:
    // Scaled seconds since start (during FixedUpdate: the fixed-step time).
    static float time() { return static_cast<float>(timeAsDouble()); }
    static double timeAsDouble();
    static float unscaledTime() { return static_cast<float>(unscaledTime_); }
    static double unscaledTimeAsDouble() { return unscaledTime_; }
    // Scaled seconds of this frame (during FixedUpdate: fixedDeltaTime).
    static float deltaTime();
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static float timeScale() { return timeScale_; }
    static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    // Frames begun so far: 1 during the first frame.
    static int32_t frameCount() { return frameCount_; }
    static float fixedDeltaTime() { return fixedDeltaTime_; }
    static void SetFixedDeltaTime(float dt) { fixedDeltaTime_ = dt > 0 ? dt : fixedDeltaTime_; }
    static float fixedTime() { return static_cast<float>(fixedTime_); }
    // Caps the scaled time one frame adds to the fixed-step budget.
    static float maximumDeltaTime() { return maximumDeltaTime_; }
    static void SetMaximumDeltaTime(float dt) { maximumDeltaTime_ = dt > 0 ? dt : maximumDeltaTime_; }
    static float realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }
    static double realtimeSinceStartupAsDouble();
    static bool inFixedTimeStep() { return inFixedStep_; }

    static void Reset();

private:
    friend class Engine;
    static inline double time_ = 0;
    static inline double unscaledTime_ = 0;
    static inline double fixedTime_ = 0;
    static inline float deltaTime_ = 0;
    static inline float unscaledDeltaTime_ = 0;
    static inline float timeScale_ = 1;
    static inline float fixedDeltaTime_ = 0.02f;
    static inline float maximumDeltaTime_ = 1.0f / 3.0f;
    static inline int32_t frameCount_ = 0;
    static inline bool inFixedStep_ = false;
    static inline bool wallClock_ = false;
    static inline double wallClockStart_ = 0;
};

}  // namespace engine
