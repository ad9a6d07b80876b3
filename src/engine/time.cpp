/*
 * Picks the clock behind each reading: fixed-step values inside a fixed step, frame values
 * otherwise.
 */
#include "engine/time.h"

#include <chrono>

#include "engine/services.h"

namespace engine {
namespace {
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

double Time::timeAsDouble() {
    const auto& t = detail::Times();
    return t.inFixedStep ? t.fixedTime : t.time;
}
float Time::deltaTime() {
    const auto& t = detail::Times();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}

double Time::realtimeSinceStartupAsDouble() {
    const auto& t = detail::Times();
    // The steady clock's epoch is arbitrary, so only the difference counts: 102.5 minus a start of
    // 100 gives 2.5.
    return t.wallClock ? WallSeconds() - t.wallClockStart : t.unscaledTime;
}

}  // namespace engine
