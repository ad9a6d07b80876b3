/*
 * Keeps frame tasks as shared TaskState records in one runtime list, each owning its root
 * coroutine frame and holding the handle to resume next. Tasks::Start runs the first step at once;
 * when a frame suspends, SuspendOn stores the wait kind and its data in the record, and the
 * per-frame passes test that record and resume the stored handle. Normal ends, stops and throwing
 * wait conditions all go through Finish. It leaves the finished record in the list and only flags
 * it, so loops that index the list stay valid while tasks start and stop others.
 */
#include "engine/task.h"

#include <exception>

#include "engine/async_operation.h"
#include "engine/detail/runtime.h"
#include "engine/log.h"
#include "engine/time.h"

namespace engine {

using detail::RT;
using detail::TaskState;
using detail::WaitKind;

namespace detail {

// A root frame has no continuation; the no-op handle ends the chain of transfers, and control
// returns to the resume() call in Resume.
std::coroutine_handle<> Continuation(PromiseBase& p) noexcept {
    if (p.continuation) return p.continuation;
    return std::noop_coroutine();
}

void PromiseBase::unhandled_exception() {
    try {
        // Rethrows the exception being handled to learn its type. Since nothing leaves this
        // function, the frame goes on to its final suspend, which resumes an awaiting parent.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("[Engine] A frame task ended with an exception: ") + e.what());
    } catch (...) {
        Log::Error("[Engine] A frame task ended with an unknown exception");
    }
}

std::coroutine_handle<> StartNested(PromiseBase& child, std::coroutine_handle<> childFrame, PromiseBase& parent,
                                    std::coroutine_handle<> parentFrame) noexcept {
    TaskState* state = parent.state;
    child.state = state;
    child.continuation = parentFrame;
    // The loop must resume the innermost frame, not the root. When the child ends, Continuation
    // jumps straight to the parent, whose next suspension overwrites this handle.
    if (state) state->resume = childFrame;
    return childFrame;
}

}  // namespace detail

bool Coroutine::IsRunning() const {
    auto s = state_.lock();
    return s && !s->finished;
}

bool Coroutine::Awaiter::await_ready() const noexcept { return !other || other->finished; }

void Coroutine::Awaiter::Wait(detail::PromiseBase& p, std::coroutine_handle<> h) noexcept {
    detail::SuspendOn(p, h, WaitKind::OtherTask);
    // The shared pointer keeps the awaited record alive, so Due can still read its finished flag.
    if (TaskState* s = p.state) s->other = other;
}

namespace detail {

void SuspendOn(PromiseBase& p, std::coroutine_handle<> h, WaitKind kind, double seconds) {
    TaskState* s = p.state;
    if (!s) {
        Log::Error("[Engine] A frame task awaited outside the frame loop; start it with StartCoroutine");
        return;
    }
    s->resume = h;
    s->wait = kind;
    // Due compares against this frame, so a timed or next-frame wait cannot end in the frame that
    // began it.
    s->frame = Time::frameCount();
    switch (kind) {
        case WaitKind::ScaledTime: s->until = Time::timeAsDouble() + seconds; break;
        case WaitKind::UnscaledTime: s->until = Time::unscaledTimeAsDouble() + seconds; break;
        case WaitKind::EndOfFrame: {
            const FramePhase p = RT().phase;
            const bool passed = p == FramePhase::Idle || p == FramePhase::EndOfFrame || p == FramePhase::Destroy;
            // Awaited during frame 7 before the end-of-frame phase, this stores 7 and resumes in
            // that frame; awaited in or after the phase, it stores 8.
            s->frame = Time::frameCount() + (passed ? 1 : 0);
            break;
        }
        default: break;
    }
}

void SuspendOnOperation(PromiseBase& p, std::coroutine_handle<> h, std::shared_ptr<AsyncOperation> op) {
    SuspendOn(p, h, WaitKind::Operation);
    if (TaskState* s = p.state) s->op = std::move(op);
}

void SuspendUntil(PromiseBase& p, std::coroutine_handle<> h, std::function<bool()> condition) {
    SuspendOn(p, h, WaitKind::Until);
    if (TaskState* s = p.state) s->condition = std::move(condition);
}

bool IsOperationDone(const AsyncOperation& op) { return op.isDone(); }

namespace {

void Finish(TaskState& s) {
    if (s.finished) return;
    // Set before anything is released, so a destructor that stops this task again returns at the
    // first line.
    s.finished = true;
    s.wait = WaitKind::None;
    s.op.reset();
    s.other.reset();
    s.condition = nullptr;
    if (s.owner) {
        detail::Runtime::TaskCount(*s.owner)--;
        s.owner = nullptr;
    }
    RT().taskHoles = true;
    // Destroying the frame runs the task's destructors, which may start or stop tasks.
    Task<> frame = std::move(s.root);
}

// The old wait is cleared before the step, because the step records its next wait in the same
// fields. Completion is judged by the root frame, as a nested frame may end while its parent goes
// on.
void Resume(TaskState& s) {
    s.wait = WaitKind::None;
    s.op.reset();
    s.other.reset();
    s.condition = nullptr;
    s.running = true;
    s.resume.resume();
    s.running = false;
    if (s.root.done() || s.stopRequested) Finish(s);
}

void Stop(TaskState& s) {
    if (s.finished) return;
    // A coroutine may only be destroyed while suspended, so a task that stops itself is just
    // marked here and Resume finishes it.
    if (s.running) s.stopRequested = true;  // its frame goes when the step ends
    else Finish(s);
}

// Float seconds summed frame by frame fall a hair short of the same seconds
// written directly (3 x 0.1f < 0.3f); a microsecond of slack absorbs that.
constexpr double kTimeSlack = 1e-6;

bool Due(const TaskState& s) {
    const int32_t frame = Time::frameCount();
    switch (s.wait) {
        case WaitKind::NextFrame: return frame > s.frame;
        // A wait of 0.5 s begun at time 2.0 stores until = 2.5; a frame at 2.4999995 already
        // counts as due.
        case WaitKind::ScaledTime: return frame > s.frame && Time::timeAsDouble() + kTimeSlack >= s.until;
        case WaitKind::UnscaledTime: return frame > s.frame && Time::unscaledTimeAsDouble() + kTimeSlack >= s.until;
        case WaitKind::Operation: return !s.op || s.op->isDone();
        case WaitKind::OtherTask: return !s.other || s.other->finished;
        case WaitKind::Until: return !s.condition || s.condition();
        // EndOfFrame lands here too, which leaves those tasks to ResumeEndOfFrameTasks.
        default: return false;
    }
}

}  // namespace

void ResumeDueTasks() {
    auto& tasks = RT().tasks;
    // The count is fixed up front: tasks started during the pass have had their first step in
    // Start and are first checked in the next pass. Order matters for OtherTask: a waiter listed
    // after the awaited task resumes in the same pass, one listed before it a pass later.
    for (size_t i = 0, n = tasks.size(); i < n; ++i) {
        TaskState* s = tasks[i].get();
        if (s->finished || s->running) continue;
        bool due = false;
        try {
            due = Due(*s);
        } catch (const std::exception& e) {
            Log::Error(std::string("[Engine] A frame task's wait condition failed: ") + e.what());
            Stop(*s);
            continue;
        }
        if (due) Resume(*s);
    }
}

void ResumeEndOfFrameTasks() {
    auto& tasks = RT().tasks;
    const int32_t frame = Time::frameCount();
    for (size_t i = 0, n = tasks.size(); i < n; ++i) {
        TaskState* s = tasks[i].get();
        if (s->finished || s->running || s->wait != WaitKind::EndOfFrame || s->frame > frame) continue;
        Resume(*s);
    }
}

void StopTasksOf(const Component* owner) {
    if (!owner || Runtime::TaskCount(*owner) == 0) return;
    auto& tasks = RT().tasks;
    // The size is read again each round, so tasks that destructors start for this owner while
    // others stop are stopped too.
    for (size_t i = 0; i < tasks.size(); ++i) {
        TaskState* s = tasks[i].get();
        if (s->owner == owner) Stop(*s);
    }
}

void StopAllTasks() {
    auto& tasks = RT().tasks;
    for (size_t i = 0; i < tasks.size(); ++i) Stop(*tasks[i]);
}

}  // namespace detail

Coroutine Tasks::Start(Task<> task, Component* owner) {
    if (!task) return {};
    GameObject* go = owner ? owner->gameObject() : nullptr;
    if (!owner || owner->IsDestroyed() || !go || !go->activeInHierarchy()) {
        Log::Error("[Engine] StartCoroutine: the task could not start because its object '" +
                   (go ? go->name() : std::string("?")) + "' is inactive or destroyed");
        return {};
    }
    auto s = std::make_shared<TaskState>();
    s->root = std::move(task);
    // Nested frames copy this pointer in StartNested, so it must be set before the first step.
    s->root.handle().promise().state = s.get();
    s->resume = s->root.handle();
    s->owner = owner;
    detail::Runtime::TaskCount(*owner)++;
    // Listed and counted before the first step runs, so that step can already stop its owner's
    // tasks. It may also end the task, and then the returned handle reports not running.
    RT().tasks.push_back(s);
    detail::Resume(*s);
    return Coroutine(s);
}

void Tasks::Stop(const Coroutine& handle) {
    if (auto s = handle.state().lock()) detail::Stop(*s);
}

void Tasks::StopAllOf(const Component* owner) { detail::StopTasksOf(owner); }

int32_t Tasks::RunningCount() {
    int32_t n = 0;
    for (auto& s : RT().tasks)
        if (!s->finished) ++n;
    return n;
}

}  // namespace engine
