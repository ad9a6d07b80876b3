#pragma once
// Crash tests: a forked child writes numbered rounds in a loop and is killed
// with SIGKILL at a chosen moment, so a test can check what survives.
#include <chrono>
#include <functional>

namespace testing_support {

// Starts a child that calls writeRound(1), writeRound(2), ... and reports each
// round that returned. Once it reported its first round, waits `delay`, kills
// it with SIGKILL and reaps it. Returns the last round the child reported
// (>= 1), or -1 when the child could not be started or died by itself.
int WriteRoundsUntilKilled(const std::function<void(int round)>& writeRound, std::chrono::microseconds delay);

}  // namespace testing_support
