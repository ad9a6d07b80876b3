/*
 * Hands work from any thread to the main one: Post appends under a lock, Drain swaps the list out
 * and runs it in order. Join ties pending work to the current services root through a Run, whose
 * destructor discards the leftovers and rebinds the main thread.
 */
#include "engine/main_thread.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/services.h"

namespace engine {
namespace {
struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> pending;
    std::vector<std::function<void()>> batch;
    // Mirrors pending.empty() and changes only under mutex; atomic so that Drain can skip the lock
    // on idle frames.
    std::atomic<bool> empty{true};
    std::mutex idMutex;
    std::thread::id mainId;
    bool bound = false;
};
Queue& Q() {
    static Queue* q = new Queue;  // reachable by worker threads until the process ends
    return *q;
}

// A run's share of the queue: what was posted during it goes with it.
struct Run {
    Run() { Q(); }
    ~Run() {
        auto& q = Q();
        {
            std::lock_guard lock(q.mutex);
            q.pending.clear();
            q.empty = true;
        }
        MainThread::BindToCurrentThread();
    }
};
}  // namespace

void MainThread::Join() { Services::Current().Get<Run>(); }

void MainThread::Post(std::function<void()> work) {
    if (!work) return;
    auto& q = Q();
    std::lock_guard lock(q.mutex);
    q.pending.push_back(std::move(work));
    q.empty = false;
}

bool MainThread::IsMainThread() {
    auto& q = Q();
    std::lock_guard lock(q.idMutex);
    // Without an earlier bind, the first thread to ask becomes the main one.
    if (!q.bound) {
        q.mainId = std::this_thread::get_id();
        q.bound = true;
    }
    return q.mainId == std::this_thread::get_id();
}

void MainThread::BindToCurrentThread() {
    auto& q = Q();
    std::lock_guard lock(q.idMutex);
    q.mainId = std::this_thread::get_id();
    q.bound = true;
}

void MainThread::Drain() {
    Join();
    auto& q = Q();
    if (q.empty) return;
    q.batch.clear();
    {
        std::lock_guard lock(q.mutex);
        // The jobs run after the lock is released, so one that calls Post doesn't deadlock; its
        // work lands in pending for the next Drain.
        q.batch.swap(q.pending);
        q.empty = true;
    }
    for (auto& work : q.batch) {
        // Caught per job, so one failure doesn't stop those behind it.
        try {
            work();
        } catch (const std::exception& e) {
            Log::Error(std::string("[Engine] Work posted to the main thread failed: ") + e.what());
        }
    }
    // Releases what the jobs captured now instead of at the next Drain.
    q.batch.clear();
}

}  // namespace engine
