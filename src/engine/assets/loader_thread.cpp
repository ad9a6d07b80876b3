/*
 * Runs queued jobs one at a time on a single background thread, behind static functions that share
 * one Worker. Enqueue starts the thread when none is joinable, Run takes jobs from the front, and
 * Shutdown drains the queue and joins. One mutex guards the queue, the flags and the thread
 * handle.
 */
#include "engine/assets/loader_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/log.h"

namespace engine::assets {

namespace {
class Worker {
public:
    ~Worker() { Shutdown(); }

    void Enqueue(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) {
            stopping_ = false;
            thread_ = std::thread([this] { Run(); });
        }
        queue_.push_back(std::move(job));
        wake_.notify_one();
    }

    // The busy flag covers a job already taken off the queue but still running. A job must not
    // call this itself: it would wait for its own end.
    void WaitIdle() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

    void Shutdown() {
        std::thread thread;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            wake_.notify_all();
            // Taken out under the lock but joined without it, because Run needs the mutex to
            // finish the queue. The member is then not joinable, so a second Shutdown has nothing
            // to join.
            thread = std::move(thread_);
        }
        if (thread.joinable()) thread.join();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) break;  // stopping with nothing left
            auto job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            try {
                job();
            } catch (const std::exception& e) {
                Log::Error(std::string("[Assets] loader job failed: ") + e.what());
            }
            // Frees what the job captured while the mutex is released and before WaitIdle can
            // return.
            job = nullptr;
            lock.lock();
            busy_ = false;
            if (queue_.empty()) idle_.notify_all();
        }
        idle_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    std::thread thread_;
    bool busy_ = false;
    bool stopping_ = false;
};

Worker& TheWorker() {
    static Worker worker;
    return worker;
}
}  // namespace

void LoaderThread::Enqueue(std::function<void()> job) { TheWorker().Enqueue(std::move(job)); }
void LoaderThread::WaitIdle() { TheWorker().WaitIdle(); }
void LoaderThread::Shutdown() { TheWorker().Shutdown(); }

}  // namespace engine::assets
