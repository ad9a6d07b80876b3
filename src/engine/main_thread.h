#pragma once
// The engine's own hand-over from worker threads (bundle loading, HTTP) to the
// main thread. Posted work runs at the start of the next frame, in post order.
#include <functional>

namespace engine {

class MainThread final {
public:
    // Any thread.
    static void Post(std::function<void()> work);
    // True on the thread that runs the frame loop (the thread that first
    // touched the engine, or the one Engine::Reset ran on).
    static bool IsMainThread();

    // Main thread: runs what was posted so far; work posted meanwhile waits.
    static void Drain();
    static void Reset();
    static void BindToCurrentThread();
};

}  // namespace engine
