#pragma once
// File work of the update (moves, fsyncs, checksums of big files, unpacking)
// on a worker thread while the frames go on: the task ends, on the main
// thread, once the work has. The work must touch nothing the main thread uses
// meanwhile. Pass the work as a named std::function: a lambda converted in
// the co_await expression itself was freed twice by GCC 12.
#include <chrono>
#include <functional>
#include <future>
#include <utility>

#include "engine/background_work.h"
#include "engine/task.h"

template <class T>
engine::Task OffThread(std::function<T()> work, T& result) {
    const engine::BackgroundWork working;
    std::future<T> done = std::async(std::launch::async, std::move(work));
    while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) co_await engine::NextFrame{};
    result = done.get();
}
