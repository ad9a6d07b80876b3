#pragma once
// An engine operation that completes later (scene loads, asset loads, downloads).
// Progress may be set from any thread. Completion happens on the main thread:
// Complete() called from another thread is carried to the main thread and takes
// effect at the start of the next frame. Frame tasks can co_await it (see engine/task.h).
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    using Callback = std::function<void(AsyncOperation&)>;

    AsyncOperation() = default;
    virtual ~AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    float progress() const { return progress_; }
    bool isDone() const { return done_; }

    // Scene loads hold at progress 0.9 while this is false.
    bool allowSceneActivation() const { return allowSceneActivation_; }
    void SetAllowSceneActivation(bool allow) { allowSceneActivation_ = allow; }
    int priority = 0;

    // Runs `callback` when the operation completes; at once when it already has.
    void OnCompleted(Callback callback);

    // For the code that drives the operation.
    void SetProgress(float progress);
    void Complete();

private:
    void CompleteOnMainThread();
    void RunCallback(const Callback& callback);

    std::atomic<float> progress_{0};
    std::atomic<bool> done_{false};
    bool allowSceneActivation_ = true;
    std::vector<Callback> completed_;
};

// An operation that is already complete (for failures that must still hand out one).
std::shared_ptr<AsyncOperation> CompletedOperation();

}  // namespace engine
