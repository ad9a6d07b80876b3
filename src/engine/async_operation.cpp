/*
 * Completes an operation once and runs its callbacks on the main thread. Complete either finishes
 * directly or posts itself there. The callback list has no lock, so OnCompleted belongs on the
 * main thread.
 */
#include "engine/async_operation.h"

#include <algorithm>
#include <exception>

#include "engine/log.h"
#include "engine/main_thread.h"

namespace engine {

void AsyncOperation::RunCallback(const Callback& callback) {
    // Caught per callback, so one that throws does not keep the others from running.
    try {
        callback(*this);
    } catch (const std::exception& e) {
        Log::Error(std::string("[Engine] An operation's completion callback failed: ") + e.what());
    }
}

void AsyncOperation::OnCompleted(Callback callback) {
    if (!callback) return;
    if (done_) RunCallback(callback);
    else completed_.push_back(std::move(callback));
}

void AsyncOperation::SetProgress(float progress) {
    if (!done_) progress_ = std::clamp(progress, 0.0f, 1.0f);
}

void AsyncOperation::Complete() {
    if (MainThread::IsMainThread()) {
        CompleteOnMainThread();
        return;
    }
    // The posted task holds a strong reference, keeping the operation alive until the main thread
    // completes it.
    auto self = weak_from_this().lock();
    if (!self) {
        Log::Error("[Engine] An operation not held by a shared_ptr was completed off the main thread");
        return;
    }
    MainThread::Post([self] { self->CompleteOnMainThread(); });
}

void AsyncOperation::CompleteOnMainThread() {
    if (done_) return;
    progress_ = 1;
    // Set before the callbacks run, so one that calls OnCompleted again is served at once instead
    // of joining a list already taken.
    done_ = true;
    auto callbacks = std::move(completed_);
    completed_.clear();
    for (auto& cb : callbacks) RunCallback(cb);
}

std::shared_ptr<AsyncOperation> CompletedOperation() {
    auto op = std::make_shared<AsyncOperation>();
    op->Complete();
    return op;
}

}  // namespace engine
