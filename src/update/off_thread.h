#pragma once
// File work of the update (moves, fsyncs, checksums of big files, unpacking)
// on a worker thread while the frames go on: the task ends, on the main
// thread, once the work has. Work that ends within the frame's spare time
// (Engine::SpareTimeEnd) ends the task in the same frame. The work must touch
// nothing the main thread uses meanwhile. Pass the work as a named std::function: a lambda converted in
// the co_await expression itself was freed twice by GCC 12.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <utility>

#include "engine/background_work.h"
#include "engine/spare_time.h"
#include "engine/task.h"

template <class T>
engine::Task<T> OffThread(std::function<T()> work) {
    const engine::BackgroundWork working;
    std::future<T> done = std::async(std::launch::async, std::move(work));
    while (!engine::ReadyWithinSpareTime(done)) co_await engine::NextFrame{};
    co_return done.get();
}

// A checksum or digest of a file read back: on the main thread for files up to
// 1 MiB, else on a worker (hundreds of MiB take seconds).
template <class Checksum>
engine::Task<Checksum> ReadBackChecksum(std::string path, Checksum (*compute)(const std::string&)) {
    constexpr std::uintmax_t kInlineBytes = 1 << 20;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size <= kInlineBytes) co_return compute(path);
    std::function<Checksum()> work = [path, compute] { return compute(path); };
    co_return co_await OffThread(std::move(work));
}
