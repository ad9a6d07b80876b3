#pragma once
// Frame tasks: C++20 coroutines the frame loop advances. A task is started on a
// component (Component::StartCoroutine); its first step runs inside that call.
// It suspends on the awaitables below and is resumed by the frame loop:
//
//   engine::Task Blink(Light& light) {
//       for (;;) {
//           light.Toggle();
//           co_await engine::WaitForSeconds(0.5f);
//       }
//   }
//
// co_await of another Task runs it as a nested step of the awaiting task (it
// starts at once; the awaiting task goes on when it ends). co_await of a
// Coroutine handle waits for an independently started task to end.
// An exception escaping a task is logged as one error line and ends that task
// only (an awaiting parent goes on as if the nested task had ended).
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

class AsyncOperation;
class Component;

namespace detail {
struct TaskState;
}

class Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        detail::TaskState* state = nullptr;  // the running task this frame belongs to
        std::coroutine_handle<> continuation;  // the task awaiting this nested one

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept;
    ~Task();

    explicit operator bool() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }

    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{handle_}; }

    Handle handle() const { return handle_; }

private:
    explicit Task(Handle h) : handle_(h) {}
    Handle handle_;
};

// The handle of a started task. Empty when the task could not start.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(std::weak_ptr<detail::TaskState> state) : state_(std::move(state)) {}

    // True while the task has not ended or been stopped.
    bool IsRunning() const;
    explicit operator bool() const { return !state_.expired(); }
    bool operator==(const Coroutine& other) const { return !state_.owner_before(other.state_) && !other.state_.owner_before(state_); }

    struct Awaiter {
        std::shared_ptr<detail::TaskState> other;
        bool await_ready() const noexcept;
        void await_suspend(Task::Handle h) noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return Awaiter{state_.lock()}; }

    const std::weak_ptr<detail::TaskState>& state() const { return state_; }

private:
    std::weak_ptr<detail::TaskState> state_;
};

namespace detail {
enum class WaitKind : uint8_t { None, NextFrame, ScaledTime, UnscaledTime, EndOfFrame, Operation, OtherTask, Until };
// Records what the task waits for; the frame loop resumes it when that holds.
void SuspendOn(Task::Handle h, WaitKind kind, double seconds = 0);
void SuspendOnOperation(Task::Handle h, std::shared_ptr<AsyncOperation> op);
void SuspendUntil(Task::Handle h, std::function<bool()> condition);
bool IsOperationDone(const AsyncOperation& op);
}  // namespace detail

// Resumes in the next frame's task phase (a plain `yield` of one frame).
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept { detail::SuspendOn(h, detail::WaitKind::NextFrame); }
    void await_resume() const noexcept {}
};

// Resumes in the first frame whose scaled time reaches now + seconds (at least one frame later).
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept { detail::SuspendOn(h, detail::WaitKind::ScaledTime, seconds); }
    void await_resume() const noexcept {}
};

// The same in unscaled time: time scale 0 does not hold it back.
struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept { detail::SuspendOn(h, detail::WaitKind::UnscaledTime, seconds); }
    void await_resume() const noexcept {}
};

// Resumes in the end-of-frame phase (after LateUpdate) of this frame.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept { detail::SuspendOn(h, detail::WaitKind::EndOfFrame); }
    void await_resume() const noexcept {}
};

// Resumes in the task phase of the first frame in which the condition holds
// (checked once per frame; no suspension when it already holds).
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return !condition || condition(); }
    void await_suspend(Task::Handle h) { detail::SuspendUntil(h, std::move(condition)); }
    void await_resume() const noexcept {}
};
inline WaitUntil WaitWhile(std::function<bool()> c) {
    return WaitUntil([c = std::move(c)] { return !c(); });
}

// Waits for an asynchronous operation; no suspension when it is already done.
struct WaitForOperation {
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const noexcept { return !op || detail::IsOperationDone(*op); }
    void await_suspend(Task::Handle h) noexcept { detail::SuspendOnOperation(h, op); }
    void await_resume() const noexcept {}
};
template <class Op>
    requires std::is_base_of_v<AsyncOperation, Op>
WaitForOperation operator co_await(const std::shared_ptr<Op>& op) noexcept {
    return WaitForOperation{op};
}

// Engine-level task control, for code that holds no component.
class Tasks final {
public:
    // Starts `task` owned by `owner` (stopped with it); returns an empty handle
    // when the owner is missing, destroyed or inactive.
    static Coroutine Start(Task task, Component* owner);
    static void Stop(const Coroutine& handle);
    static void StopAllOf(const Component* owner);
    static int32_t RunningCount();
};

}  // namespace engine
