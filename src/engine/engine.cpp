/*
 * Drives the frame loop: RunFixed and RunRealtime call Step repeatedly, and Step runs one frame,
 * then the observer and the presenter. RunFrame advances the clock first and then walks the phases
 * over work lists in the shared Runtime that RT() returns. RunStarts turns queued components into
 * entries of the behaviours list, which RunPass walks for each update callback. Null slots in that
 * list are skipped until the end of the frame, when it is compacted. Step and Reset are refused
 * unless the phase is Idle.
 */
#include "engine/engine.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/application.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/background_work.h"
#include "engine/debug_panel.h"
#include "engine/detail/invoke.h"
#include "engine/detail/runtime.h"
#include "engine/events/event_system.h"
#include "engine/events/scripted_touches.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/net/http_client.h"
#include "engine/physics/physics.h"
#include "engine/physics/world.h"
#include "engine/random.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader_globals.h"
#include "engine/resources.h"
#include "engine/services.h"
#include "engine/settings.h"
#include "engine/time.h"

namespace engine {

using detail::Lifecycle;
using detail::RT;
using detail::Runtime;

namespace {

void RunStarts(Runtime& rt) {
    auto& queue = rt.pendingStart;
    if (queue.empty()) return;
    // The size is read again each round and slots are reached by index, because a Start may enable
    // further components: those join the queue and start in this same pass.
    for (size_t i = 0; i < queue.size(); ++i) {
        Component* c = queue[i];
        if (!c) continue;
        Runtime::ClearStartSlot(*c);
        queue[i] = nullptr;
        // A component may have been disabled or destroyed since it was queued. It leaves the queue
        // without a Start.
        if (!Runtime::IsEnabledCalled(*c) || c->IsDestroyed() || c->started()) continue;
        // Marked before the call, so a Start that throws still counts as started and is not
        // repeated.
        Runtime::MarkStarted(*c);
        detail::SafeCall(*c, "Start", [c] { c->Start(); });
        // Checked again, since Start may have disabled or destroyed its own component. Only here
        // does a started component join the list for the update passes.
        if (Runtime::IsEnabledCalled(*c) && !c->IsDestroyed()) rt.AddBehaviour(c);
    }
    queue.clear();
}

template <class Call>
void RunPass(Runtime& rt, const char* what, Call call) {
    auto& list = rt.behaviours;
    // The count is fixed up front, so components added by a callback wait for the next pass. The
    // list may grow meanwhile but must not shrink, which is why compacting waits for the Destroy
    // phase.
    for (size_t i = 0, n = list.size(); i < n; ++i) {
        Component* c = list[i];
        if (!c) continue;
        try {
            call(*c);
        } catch (const std::exception& e) {
            detail::ReportCallbackException(*c, what, e.what());
        } catch (...) {
            detail::ReportCallbackException(*c, what, "unknown exception");
        }
    }
}

void RunFrameJobs(Runtime& rt) {
    if (rt.frameJobs.empty()) return;
    // Jobs may queue new jobs; those run from the next frame on.
    std::vector<std::function<bool()>> jobs;
    jobs.swap(rt.frameJobs);
    for (auto& job : jobs) {
        // Stays true when the job throws, so a failed job is dropped instead of failing again
        // every frame.
        bool finished = true;
        try {
            finished = job();
        } catch (const std::exception& e) {
            Log::Error(std::string("[Engine] A frame job failed: ") + e.what());
        }
        // An unfinished job goes behind the jobs that were queued by those run before it.
        if (!finished) rt.frameJobs.push_back(std::move(job));
    }
}

void RunDestroys(Runtime& rt) {
    // Delayed destroys come first, so what they hand to Destroy can still be carried out by the
    // loop below in this frame. With a due time of 2.0, a clock at 1.9999995 already counts as
    // due.
    if (!rt.delayedDestroy.empty()) {
        const double now = Time::timeAsDouble();
        std::erase_if(rt.delayedDestroy, [&](detail::DelayedDestroy& d) {
            if (d.at > now + 1e-6) return false;  // the slack of frame-summed float seconds
            if (auto obj = d.target.lock()) Destroy(obj.get());
            return true;
        });
    }
    auto& pending = rt.pendingDestroy;
    // Runs by index with the size read again, so objects queued by a destroy callback go in the
    // same frame.
    for (size_t i = 0; i < pending.size(); ++i) {
        std::shared_ptr<Object> obj = std::move(pending[i]);  // the slot is not read again
        DestroyImmediate(obj.get());
    }
    pending.clear();
}

}  // namespace

void Engine::Step(float unscaledDt) {
    if (RT().phase != FramePhase::Idle) {
        Log::Error("[Engine] Step was called inside a frame");
        return;
    }
    if (!RT().frameObserver) {
        RunFrame(unscaledDt);
    } else {
        const auto start = std::chrono::steady_clock::now();
        RunFrame(unscaledDt);
        // Fetched again after the frame, because code in the frame may have removed or replaced
        // the observer.
        if (auto& observer = RT().frameObserver)
            observer(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (auto& presenter = RT().framePresenter) presenter();
}

void Engine::SetFramePresenter(std::function<void()> presenter) { RT().framePresenter = std::move(presenter); }

void Engine::SetFrameObserver(std::function<void(double seconds)> observer) {
    RT().frameObserver = std::move(observer);
}

void Engine::RunFrame(float unscaledDt) {
    Runtime& rt = RT();
    if (!(unscaledDt >= 0)) unscaledDt = 0;  // also catches NaN
    MainThread::IsMainThread();               // the loop's thread is the main thread unless one was bound

    detail::TimeState& time = detail::Times();
    time.frameCount++;
    time.unscaledDeltaTime = unscaledDt;
    // Only the scaled clock follows timeScale: at 0.5, a frame of 0.02 s adds 0.01 to time and
    // 0.02 to unscaledTime.
    time.deltaTime = unscaledDt * time.timeScale;
    time.unscaledTime += unscaledDt;
    time.time += time.deltaTime;

    rt.phase = FramePhase::Begin;
    // Sounds started last frame begin at that frame's time.
    AudioOutput::Advance(time.unscaledTime);
    ScriptedTouches::Advance();
    Input::BeginFrame();
    // Posted work runs before the frame jobs, so a job it queues gets its first call in this
    // frame.
    MainThread::Drain();
    RunFrameJobs(rt);

    rt.phase = FramePhase::Start;
    RunStarts(rt);
    EventSystem::Process();

    rt.phase = FramePhase::FixedUpdate;
    const double fixedDt = time.fixedDeltaTime;
    // Time left over from earlier frames is kept. With steps of 0.02, a rest of 0.015 and a delta
    // of 0.03 make 0.045: two steps run and 0.005 remains. The cap bounds the steps after a long
    // stall, as the time above it is dropped.
    rt.fixedAccumulator += std::min<double>(time.deltaTime, time.maximumDeltaTime);
    // The small slack lets a step run when rounding leaves the sum just under one step; the rest
    // may then be slightly negative.
    while (rt.fixedAccumulator + 1e-9 >= fixedDt) {
        rt.fixedAccumulator -= fixedDt;
        time.fixedTime += fixedDt;
        time.inFixedStep = true;
        RunPass(rt, "FixedUpdate", [](Component& c) { c.FixedUpdate(); });
        if (auto* world = physics::World::IfExists()) world->Step(static_cast<float>(fixedDt));
        time.inFixedStep = false;
    }

    rt.phase = FramePhase::Start;
    // Last Start pass of the frame: components enabled from Update on wait for the next frame and
    // get no LateUpdate in this one.
    RunStarts(rt);

    rt.phase = FramePhase::Update;
    RunPass(rt, "Update", [](Component& c) { c.Update(); });

    rt.phase = FramePhase::Tasks;
    detail::ResumeDueTasks();

    rt.phase = FramePhase::LateUpdate;
    RunPass(rt, "LateUpdate", [](Component& c) { c.LateUpdate(); });

    rt.phase = FramePhase::EndOfFrame;
    detail::ResumeEndOfFrameTasks();

    rt.phase = FramePhase::Destroy;
    RunDestroys(rt);
    // No pass is running now, so entries may change place without a loop index skipping one.
    rt.CompactBehaviours();
    rt.CompactTasks();
    rt.ReleaseDead();
    rt.ReleaseUnloadedScenes();

    rt.phase = FramePhase::Idle;
}

namespace {
// The frame that starts now may spare the time up to three quarters of its length after `frameStart`.
struct SpareTime {
    SpareTime(std::chrono::steady_clock::time_point frameStart, std::chrono::steady_clock::duration length) {
        // For a 20 ms frame this is 15 ms after its start.
        RT().spareTimeEnd = frameStart + length - length / 4;
    }
    // Back to the clock's zero point, so a later Step outside the loops finds no time to spare,
    // even when this one ended by an exception.
    ~SpareTime() { RT().spareTimeEnd = {}; }
};
}  // namespace

std::chrono::steady_clock::time_point Engine::SpareTimeEnd() { return RT().spareTimeEnd; }

int32_t Engine::RunFixed(float dt, int32_t frames) {
    using Clock = std::chrono::steady_clock;
    const auto stepLength = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt));
    int32_t ran = 0;
    auto lastStart = Clock::now();
    while (ran < frames && !Application::isQuitting()) {
        // A server answers in wall time: with a transfer in flight a step may not
        // start before its length of wall time passed, or game-time waits (the
        // gateway's limit) end before any answer could come. The same for work
        // on other threads that a frame task waits for.
        const bool wallTimeWork = net::HttpClient::TransfersInFlight() > 0 || BackgroundWork::InFlight() > 0;
        // Sleeps only for what is left: with a dt of 20 ms and a step that took 5 ms, about 15 ms.
        // The first frame never waits.
        if (ran > 0 && wallTimeWork) std::this_thread::sleep_until(lastStart + stepLength);
        lastStart = Clock::now();
        {
            // The next step starts no earlier than this only while such work is in flight.
            const SpareTime spare(lastStart, stepLength);
            Step(dt);
        }
        ++ran;
    }
    return ran;
}

int32_t Engine::RunRealtime(double maxSeconds, int32_t maxFrames) {
    using Clock = std::chrono::steady_clock;
    const int32_t fps = Application::targetFrameRate() > 0 ? Application::targetFrameRate() : 60;
    const auto frameLength = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    const auto start = Clock::now();
    // Chosen so that the steady clock minus this value continues unscaledTime. With the clock at
    // 1000 s and 5 s already run it is 995, and at clock 1003 the difference is 8.
    detail::Times().wallClockStart =
        std::chrono::duration<double>(start.time_since_epoch()).count() - detail::Times().unscaledTime;
    detail::Times().wallClock = true;
    auto last = start;
    auto next = start;
    int32_t ran = 0;
    while (!Application::isQuitting()) {
        if (maxFrames > 0 && ran >= maxFrames) break;
        // Both limits are tested between frames, so the last frame may end past maxSeconds.
        if (maxSeconds > 0 && std::chrono::duration<double>(Clock::now() - start).count() >= maxSeconds) break;
        const auto now = Clock::now();
        {
            // Counted from the planned start, not the actual one, so a late wake-up shortens the
            // spare time.
            const SpareTime spare(next, frameLength);
            // The delta runs from frame start to frame start and so includes the sleep; the first
            // one is close to zero.
            Step(static_cast<float>(std::chrono::duration<double>(now - last).count()));
        }
        last = now;
        ++ran;
        // Planned starts advance by whole frame lengths, so small oversleeps do not add up.
        next += frameLength;
        if (next < Clock::now()) next = Clock::now();  // running late: do not try to catch up
        std::this_thread::sleep_until(next);
    }
    detail::Times().wallClock = false;
    return ran;
}

FramePhase Engine::phase() { return RT().phase; }

Engine::Stats Engine::stats() {
    Stats s = RT().stats;
    s.updatingComponents = 0;
    // Counted on demand, because the list's length would include null slots.
    for (Component* c : RT().behaviours)
        if (c) ++s.updatingComponents;
    s.scenesHeld = static_cast<int32_t>(RT().allScenes.size());
    return s;
}

void Engine::Reset() {
    // RunFrame holds references into the runtime and time state, which clearing would pull from
    // under it.
    if (RT().phase != FramePhase::Idle) {
        Log::Error("[Engine] Reset was called inside a frame; it runs between frames only");
        return;
    }
    Services::Current().Clear();
}

}  // namespace engine
