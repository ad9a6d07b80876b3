/*
 * Selects the clock that readers of Time see, fixed-step, frame or wall, and restores the starting
 * values.
 */
#include "engine/time.h"

#include <chrono>

namespace engine {
namespace {
double WallSeconds() {
    using namespace std::chrono;
    // steady_clock never runs backwards, but its epoch is arbitrary, so only the difference from
    // wallClockStart_ has a meaning.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

double Time::timeAsDouble() { return inFixedStep_ ? fixedTime_ : time_; }
float Time::deltaTime() { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }

double Time::realtimeSinceStartupAsDouble() {
    return wallClock_ ? WallSeconds() - wallClockStart_ : unscaledTime_;
}

void Time::Reset() {
    time_ = unscaledTime_ = fixedTime_ = 0;
    deltaTime_ = unscaledDeltaTime_ = 0;
    timeScale_ = 1;
    fixedDeltaTime_ = 0.02f;
    maximumDeltaTime_ = 1.0f / 3.0f;
    frameCount_ = 0;
    inFixedStep_ = false;
    wallClock_ = false;
    wallClockStart_ = 0;
}

}  // namespace engine
