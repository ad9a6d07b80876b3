#pragma once
// Waiting for another thread inside a frame: a frame task may block on a
// future until the frame's spare time is over (Engine::SpareTimeEnd), since
// the frame loop would not start the next frame before then anyway. Outside
// paced loops (Engine::Step alone) it only looks.
#include <chrono>
#include <future>

#include "engine/engine.h"

namespace engine {

template <class Future>
bool ReadyWithinSpareTime(const Future& future) {
    const auto spareUntil = Engine::SpareTimeEnd();
    const bool spare = spareUntil > std::chrono::steady_clock::now();
    return (spare ? future.wait_until(spareUntil) : future.wait_for(std::chrono::seconds(0))) ==
           std::future_status::ready;
}

}  // namespace engine
