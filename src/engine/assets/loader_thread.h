#pragma once
// The engine's one loader thread: bundle opens and file reads run here, in the
// order they were queued; their results go back through MainThread::Post.
#include <functional>

namespace engine::assets {

class LoaderThread final {
public:
    // Any thread. Starts the thread on first use.
    static void Enqueue(std::function<void()> job);
    // Blocks until nothing is queued or running.
    static void WaitIdle();
    // Runs what is queued, then joins the thread.
    static void Shutdown();
};

}  // namespace engine::assets
