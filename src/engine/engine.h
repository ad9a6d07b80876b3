#pragma once
// The frame loop. One frame (Step) runs these phases in order:
//   1. audio of the frame before; input of this frame; work posted by other threads (MainThread::Post);
//      scene loads and asset unloads that were requested for this frame
//   2. Start of components that became enabled since the last frame; pointer events
//      (EventSystem) of the frame's touches (scripted touches are applied before input)
//   3. fixed steps: FixedUpdate, then the physics step and its trigger contacts,
//      as many times as the fixed-step budget allows
//   4. Start (components created by the fixed steps); Update
//   5. frame tasks whose wait is over (next frame, seconds, operations, tasks)
//   6. LateUpdate
//   7. frame tasks waiting for the end of the frame
//   8. deferred destroys (Destroy), then memory of destroyed objects is released
// See docs/engine.md.
#include <chrono>
#include <cstdint>
#include <functional>

namespace engine {

enum class FramePhase : int32_t {
    Idle = 0,  // between frames
    Begin,
    Start,
    FixedUpdate,
    Update,
    Tasks,
    LateUpdate,
    EndOfFrame,
    Destroy,
};

class Engine final {
public:
    // Runs one frame that lasts `unscaledDt` seconds (deterministic).
    static void Step(float unscaledDt);
    // Runs `frames` frames of `dt` as fast as possible; stops early when the
    // application quits. While a network transfer is in flight
    // (net::HttpClient::TransfersInFlight) a frame starts no earlier than `dt`
    // of wall time after the one before: game time stays exact, and waits
    // measured in game time are not over before a server could answer.
    // Returns the number of frames run.
    static int32_t RunFixed(float dt, int32_t frames);
    // Runs frames paced to Application::targetFrameRate (60 when unset) with wall
    // clock deltas until the application quits, `maxSeconds` of wall time pass
    // (when > 0) or `maxFrames` frames ran (when > 0). Returns the frames run.
    static int32_t RunRealtime(double maxSeconds = 0, int32_t maxFrames = 0);

    // Called after every frame with the wall time the frame took (its work,
    // not the pause before the next one); empty stops it. For frame-time
    // statistics; it ends with the run.
    static void SetFrameObserver(std::function<void(double seconds)> observer);
    // Called after every frame (and after the observer), between frames: a run
    // that shows its frames draws them here. Empty (the default) draws nothing.
    static void SetFramePresenter(std::function<void()> presenter);

    // Inside a frame of RunFixed or RunRealtime: the wall-clock instant until
    // which the frame has time to spare, since the loop would not start the
    // next frame before it anyway (a quarter of the frame is kept for the
    // frame's own remaining work). A frame task that needs work of another
    // thread may block on it until then instead of waiting a whole frame.
    // Outside such loops (Step alone) the instant is past: nothing blocks.
    static std::chrono::steady_clock::time_point SpareTimeEnd();

    static FramePhase phase();
    static bool InFrame() { return phase() != FramePhase::Idle; }

    // Starts the run over: clears the root in force (Services::Current), so every
    // scene unloads with OnDisable/OnDestroy, every task stops, and every state
    // (time, input, settings, assets, application life...) is built afresh on
    // its next use. Between frames only (inside a frame: one error line, nothing
    // happens).
    static void Reset();

    // Counters for tools and tests.
    struct Stats {
        int64_t objectsCreated = 0;
        int64_t objectsDestroyed = 0;
        int64_t componentsCreated = 0;
        int32_t liveObjects = 0;
        int32_t updatingComponents = 0;
        int32_t scenesHeld = 0;  // loaded ones, the persistent one, and those unloaded this frame
    };
    static Stats stats();

private:
    static void RunFrame(float unscaledDt);
};

}  // namespace engine
