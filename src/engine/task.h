#pragma once
// Frame tasks: C++20 coroutines the frame loop advances. A task is started on a
// component (Component::StartCoroutine); its first step runs inside that call.
// It suspends on the awaitables below and is resumed by the frame loop:
//
//   engine::Task<> Blink(Light& light) {
//       for (;;) {
//           light.Toggle();
//           co_await engine::WaitForSeconds(0.5f);
//       }
//   }
//
// co_await of another Task runs it as a nested step of the awaiting task (it
// starts at once; the awaiting task goes on when it ends) and gives what that
// task co_returned: a Task<T> hands its T to the awaiting task, so steps return
// their results instead of writing through references. Only a Task<> starts on
// a component. co_await of a Coroutine handle waits for an independently
// started task to end.
// An exception escaping a task is logged as one error line and ends that task
// only (an awaiting parent goes on as if the nested task had ended; a Task<T>
// then gives T::FromUnfinishedTask() when T has it, else T{}).
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace engine {

class AsyncOperation;
class Component;

namespace detail {
struct TaskState;

// What the promise of every task frame holds, whatever the task's value.
struct PromiseBase {
    TaskState* state = nullptr;            // the running task this frame belongs to
    std::coroutine_handle<> continuation;  // the frame awaiting this nested one

    std::suspend_always initial_suspend() noexcept { return {}; }
    void unhandled_exception();
};

template <class P>
concept TaskPromise = std::derived_from<P, PromiseBase>;

template <class T>
struct ValuePromise : PromiseBase {
    std::optional<T> value;
    template <class U = T>
    requires std::constructible_from<T, U&&>
    void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
};
template <>
struct ValuePromise<void> : PromiseBase {
    void return_void() {}
};

// At the end of a frame: back to the awaiting frame, or to the frame loop.
std::coroutine_handle<> Continuation(PromiseBase& p) noexcept;
// Starts a nested frame as the next step of the awaiting one.
std::coroutine_handle<> StartNested(PromiseBase& child, std::coroutine_handle<> childFrame, PromiseBase& parent,
                                    std::coroutine_handle<> parentFrame) noexcept;

struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <TaskPromise P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
        return Continuation(h.promise());
    }
    void await_resume() noexcept {}
};

template <class T>
T UnfinishedValue() {
    if constexpr (requires { T::FromUnfinishedTask(); }) return T::FromUnfinishedTask();
    else
        return T{};
}
}  // namespace detail

template <class T = void>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::ValuePromise<T> {
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        detail::FinalAwaiter final_suspend() noexcept { return {}; }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Task() {
        if (handle_) handle_.destroy();
    }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }

    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <detail::TaskPromise P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            return detail::StartNested(child.promise(), child, parent.promise(), parent);
        }
        T await_resume() {
            if constexpr (!std::is_void_v<T>) {
                if (child && child.promise().value) return std::move(*child.promise().value);
                return detail::UnfinishedValue<T>();
            }
        }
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
        template <detail::TaskPromise P>
        void await_suspend(std::coroutine_handle<P> h) noexcept {
            Wait(h.promise(), h);
        }
        void await_resume() const noexcept {}
        void Wait(detail::PromiseBase& p, std::coroutine_handle<> h) noexcept;
    };
    Awaiter operator co_await() const noexcept { return Awaiter{state_.lock()}; }

    const std::weak_ptr<detail::TaskState>& state() const { return state_; }

private:
    std::weak_ptr<detail::TaskState> state_;
};

namespace detail {
enum class WaitKind : uint8_t { None, NextFrame, ScaledTime, UnscaledTime, EndOfFrame, Operation, OtherTask, Until };
// Records what the task waits for; the frame loop resumes it when that holds.
void SuspendOn(PromiseBase& p, std::coroutine_handle<> h, WaitKind kind, double seconds = 0);
void SuspendOnOperation(PromiseBase& p, std::coroutine_handle<> h, std::shared_ptr<AsyncOperation> op);
void SuspendUntil(PromiseBase& p, std::coroutine_handle<> h, std::function<bool()> condition);
bool IsOperationDone(const AsyncOperation& op);
}  // namespace detail

// Resumes in the next frame's task phase (a plain `yield` of one frame).
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <detail::TaskPromise P>
    void await_suspend(std::coroutine_handle<P> h) const noexcept {
        detail::SuspendOn(h.promise(), h, detail::WaitKind::NextFrame);
    }
    void await_resume() const noexcept {}
};

// Resumes in the first frame whose scaled time reaches now + seconds (at least one frame later).
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    template <detail::TaskPromise P>
    void await_suspend(std::coroutine_handle<P> h) const noexcept {
        detail::SuspendOn(h.promise(), h, detail::WaitKind::ScaledTime, seconds);
    }
    void await_resume() const noexcept {}
};

// The same in unscaled time: time scale 0 does not hold it back.
struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    template <detail::TaskPromise P>
    void await_suspend(std::coroutine_handle<P> h) const noexcept {
        detail::SuspendOn(h.promise(), h, detail::WaitKind::UnscaledTime, seconds);
    }
    void await_resume() const noexcept {}
};

// Resumes in the end-of-frame phase (after LateUpdate) of this frame.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    template <detail::TaskPromise P>
    void await_suspend(std::coroutine_handle<P> h) const noexcept {
        detail::SuspendOn(h.promise(), h, detail::WaitKind::EndOfFrame);
    }
    void await_resume() const noexcept {}
};

// Resumes in the task phase of the first frame in which the condition holds
// (checked once per frame; no suspension when it already holds).
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return !condition || condition(); }
    template <detail::TaskPromise P>
    void await_suspend(std::coroutine_handle<P> h) {
        detail::SuspendUntil(h.promise(), h, std::move(condition));
    }
    void await_resume() const noexcept {}
};
inline WaitUntil WaitWhile(std::function<bool()> c) {
    return WaitUntil([c = std::move(c)] { return !c(); });
}

// Waits for an asynchronous operation; no suspension when it is already done.
struct WaitForOperation {
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const noexcept { return !op || detail::IsOperationDone(*op); }
    template <detail::TaskPromise P>
    void await_suspend(std::coroutine_handle<P> h) noexcept {
        detail::SuspendOnOperation(h.promise(), h, op);
    }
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
    static Coroutine Start(Task<> task, Component* owner);
    static void Stop(const Coroutine& handle);
    static void StopAllOf(const Component* owner);
    static int32_t RunningCount();
};

}  // namespace engine
