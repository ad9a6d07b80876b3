#pragma once
// The engine's own hand-over from worker threads (bundle loading, HTTP) to the
// main thread. Posted work runs at the start of the next frame, in post order.
#include <functional>

namespace engine {

class MainThread final {
public:
    // Any thread.
    static void Post(std::function<void()> work);
    // Any thread: true on the thread that runs the frame loop (the thread that
    // first asked or ran a frame, or the one the last run ended on).
    static bool IsMainThread();

    // Main thread: runs what was posted so far; work posted meanwhile waits.
    static void Drain();
    static void BindToCurrentThread();
    // Main thread: ties the queue to the root in force, so what is still posted
    // when the root goes is dropped then. A state that starts a thread posting
    // here calls it first, so the queue outlives what that thread posts.
    static void Join();
};

}  // namespace engine
