/*
 * Runs small coroutines on a component of a live game object and checks at which point of the
 * frame each step executes, what an await yields, and how a task ends. Each test starts a
 * coroutine through the fixture's runner, advances the engine with Frames, and compares a journal
 * of strings or an integer counter with the expected result. The first step already runs inside
 * StartCoroutine, so many tests check once before a frame passes and again afterwards. Journals,
 * counters and flags reach the coroutines by reference, so they must outlive the suspended frames
 * that write to them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/async_operation.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/main_thread.h"
#include "engine/task.h"
#include "engine/time.h"
#include "engine_fixture.h"
#include "support/test_env.h"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Task;
using engine::Time;
using Journal = std::vector<std::string>;

// Hosts the tasks and marks the two phases of a frame around them, so a journal entry between U
// and L shows that a task resumed between Update and LateUpdate. With a null journal it records
// nothing.
class Runner : public engine::Component {
public:
    // Components read as the frame phase (U = Update, L = LateUpdate) in the journal.
    explicit Runner(Journal* j = nullptr) : j_(j) {}
    void Update() override {
        if (j_) j_->push_back("U");
    }
    void LateUpdate() override {
        if (j_) j_->push_back("L");
    }

private:
    Journal* j_;
};

class TaskTest : public engine_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        go = GameObject::Create("Runner");
        runner = go->AddComponent<Runner>(&j);
    }
    std::shared_ptr<GameObject> go;
    // Points at the component that go holds, so it must not be used once go has been destroyed.
    Runner* runner = nullptr;
    int a = 0, b = 0, c = 0;  // task counters outlive the tasks
};

// Suspends n times and writes "end" in the same resumption that leaves the loop. With n = 2 the
// start writes step0, the first frame step1, and the second frame only "end".
Task<> Steps(Journal& j, int n) {
    for (int i = 0; i < n; ++i) {
        j.push_back("step" + std::to_string(i));
        co_await engine::NextFrame();
    }
    j.push_back("end");
}

TEST_F(TaskTest, FirstStepRunsInsideStartThenOneStepPerFrameBetweenUpdateAndLateUpdate) {
    auto handle = runner->StartCoroutine(Steps(j, 2));
    EXPECT_EQ((Journal{"step0"}), j);
    EXPECT_TRUE(handle.IsRunning());
    Frames(2, 0.1f);
    EXPECT_EQ((Journal{"step0", "U", "step1", "L", "U", "end", "L"}), j);
    EXPECT_FALSE(handle.IsRunning());
}

Task<> WaitScaled(int& done, float s) {
    co_await engine::WaitForSeconds(s);
    ++done;
}
Task<> WaitUnscaled(int& done, float s) {
    co_await engine::WaitForSecondsRealtime(s);
    ++done;
}

TEST_F(TaskTest, TimeScaleHoldsScaledWaitsOnly) {
    int scaled = 0, unscaled = 0;
    Time::SetTimeScale(0.0f);
    runner->StartCoroutine(WaitScaled(scaled, 0.3f));
    runner->StartCoroutine(WaitUnscaled(unscaled, 0.3f));
    // Two frames give 0.2 s of real time, short of the 0.3 s asked for; the third frame reaches
    // it. The scaled wait gains nothing while the scale is 0.
    Frames(2, 0.1f);
    EXPECT_EQ(0, unscaled);
    Frames(1, 0.1f);
    EXPECT_EQ(1, unscaled);
    EXPECT_EQ(0, scaled);
    // The scaled wait still has its full 0.3 s to go. At scale 2 a 0.1 s frame counts as 0.2 s, so
    // the first frame is too short and the second brings 0.4 s.
    Time::SetTimeScale(2.0f);
    Frames(1, 0.1f);  // 0.2 s of scaled time
    EXPECT_EQ(0, scaled);
    Frames(1, 0.1f);
    EXPECT_EQ(1, scaled);
}

// A wait of no length must still suspend: done stays 0 after the start and changes only once a
// frame has run.
TEST_F(TaskTest, ZeroSecondWaitStillWaitsOneFrame) {
    int done = 0;
    runner->StartCoroutine(WaitScaled(done, 0.0f));
    EXPECT_EQ(0, done);
    Frames(1, 0.1f);
    EXPECT_EQ(1, done);
}

Task<> EndOfFrame(Journal& j) {
    co_await engine::WaitForEndOfFrame();
    j.push_back("eof");
    // This wait begins during the end-of-frame phase itself and must move on to the next frame's
    // end. If it were met at once, "eof2" would come before the second U.
    co_await engine::WaitForEndOfFrame();
    j.push_back("eof2");
}

TEST_F(TaskTest, EndOfFrameResumesAfterLateUpdate) {
    runner->StartCoroutine(EndOfFrame(j));  // between frames: the next frame's end
    Frames(2, 0.1f);
    EXPECT_EQ((Journal{"U", "L", "eof", "U", "L", "eof2"}), j);
}

// Takes the operation as a shared pointer by value, so the suspended frame holds its own reference
// until it resumes.
Task<> AwaitOp(std::shared_ptr<engine::AsyncOperation> op, Journal& j) {
    co_await op;
    j.push_back("op done");
}

TEST_F(TaskTest, OperationCompletedByWorkerThreadResumesTaskNextFrame) {
    auto op = std::make_shared<engine::AsyncOperation>();
    runner->StartCoroutine(AwaitOp(op, j));
    Frames(1, 0.1f);
    std::thread worker([op] { op->Complete(); });
    // Joining first means Complete has returned before isDone is read, so the false below is a
    // settled result and does not depend on thread timing.
    worker.join();
    EXPECT_FALSE(op->isDone());  // carried to the main thread
    j.clear();
    Frames(1, 0.1f);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ((Journal{"U", "op done", "L"}), j);
}

// No frame is run here: the journal entry must already be there when StartCoroutine returns.
TEST_F(TaskTest, AwaitingADoneOperationDoesNotSuspend) {
    runner->StartCoroutine(AwaitOp(engine::CompletedOperation(), j));
    EXPECT_EQ((Journal{"op done"}), j);
}

Task<> Child(Journal& j) {
    j.push_back("child start");
    co_await engine::NextFrame();
    j.push_back("child end");
}
Task<> Parent(Journal& j) {
    j.push_back("parent start");
    // The child's first step runs inside this await. When the child ends, the parent continues in
    // the same frame, so "child end" and "parent after child" share the first U and L. The
    // parent's own NextFrame then needs the second frame.
    co_await Child(j);
    j.push_back("parent after child");
    co_await engine::NextFrame();
    j.push_back("parent end");
}

TEST_F(TaskTest, NestedTaskRunsInlineAndParentResumesWhenItEnds) {
    runner->StartCoroutine(Parent(j));
    EXPECT_EQ((Journal{"parent start", "child start"}), j);
    Frames(2, 0.1f);
    EXPECT_EQ((Journal{"parent start", "child start", "U", "child end", "parent after child", "L", "U", "parent end",
                       "L"}),
              j);
}

// With waitFrames at 0 the body reaches co_return without suspending, so the awaiting task gets
// its value in the same step. Otherwise the value arrives after that many frames.
Task<int> Twice(int x, int waitFrames) {
    for (int i = 0; i < waitFrames; ++i) co_await engine::NextFrame();
    co_return 2 * x;
}
Task<std::unique_ptr<std::string>> Named(std::string name) {
    co_await engine::NextFrame();
    co_return std::make_unique<std::string>(std::move(name));
}
Task<> Sums(Journal& j) {
    const int now = co_await Twice(1, 0);  // ends within the awaiting step
    j.push_back("now " + std::to_string(now));
    const int later = co_await Twice(now, 2);
    j.push_back("later " + std::to_string(later));
    // The result is a move-only type, so the await has to hand it over by moving; a copy would not
    // compile.
    std::unique_ptr<std::string> name = co_await Named("moved");
    j.push_back(*name);
}

TEST_F(TaskTest, AwaitingATaskGivesWhatItReturnedWhetherItEndsAtOnceOrFramesLater) {
    runner->StartCoroutine(Sums(j));
    EXPECT_EQ((Journal{"now 2"}), j);
    // The start already gave 2 * 1 = 2. Twice(2, 2) then takes two frames to give 4, and Named,
    // started in that second frame, ends in the third.
    Frames(3, 0.1f);
    EXPECT_EQ((Journal{"now 2", "U", "L", "U", "later 4", "L", "U", "moved", "L"}), j);
}

// A value type with its own stand-in for a task that ended by an exception.
struct Outcome {
    std::string text;
    // Supplies the value an awaiting task receives when the awaited one threw before co_return. An
    // int has no such function and comes out as 0, as the test below expects.
    static Outcome FromUnfinishedTask() { return {"unfinished"}; }
};
Task<Outcome> ThrowsBeforeReturning() {
    co_await engine::NextFrame();
    throw std::runtime_error("no outcome");
    co_return Outcome{"finished"};
}
Task<int> ThrowsInt() {
    throw std::runtime_error("no number");
    // Cannot be reached, but it makes this function a coroutine, as there is no co_await in it.
    // Without it the exception would leave the plain call ThrowsInt() instead of ending a task.
    co_return 1;
}
Task<> AfterUnfinished(Journal& j) {
    const int n = co_await ThrowsInt();
    j.push_back("int " + std::to_string(n));
    Outcome o = co_await ThrowsBeforeReturning();
    j.push_back(o.text);
}

TEST_F(TaskTest, ATaskEndedByAnExceptionGivesItsStandInValue) {
    testing_support::LogCapture log;
    runner->StartCoroutine(AfterUnfinished(j));
    Frames(1, 0.1f);
    EXPECT_EQ((Journal{"int 0", "U", "unfinished", "L"}), j);
    EXPECT_EQ(1, log.Count("no number"));
    EXPECT_EQ(1, log.Count("no outcome"));
}

// Counts before it suspends, so steps is 1 right after the start and 1 plus the number of frames
// later on. The guard sits in the coroutine frame, so -100 means that frame has been destroyed.
Task<> Forever(int& steps) {
    struct Guard {  // shows the frame is destroyed when the task stops
        int& steps;
        ~Guard() { steps = -100; }
    } guard{steps};
    for (;;) {
        ++steps;
        co_await engine::NextFrame();
    }
}

Task<> ParentOfForever(int& steps) { co_await Forever(steps); }

TEST_F(TaskTest, StopCoroutineDestroysTheFrameIncludingNestedOnes) {
    auto ha = runner->StartCoroutine(Forever(a));
    auto hb = runner->StartCoroutine(ParentOfForever(b));
    runner->StartCoroutine(Forever(c));
    Frames(2, 0.1f);
    // One step at the start and one in each of two frames. The task counting in c is not stopped
    // with the others, so it reaches 4 a frame later.
    EXPECT_EQ(3, a);
    runner->StopCoroutine(ha);
    runner->StopCoroutine(hb);
    EXPECT_EQ(-100, a);
    EXPECT_EQ(-100, b);
    EXPECT_FALSE(ha.IsRunning());
    Frames(1, 0.1f);
    EXPECT_EQ(4, c);
    runner->StopAllCoroutines();
    EXPECT_EQ(-100, c);
    EXPECT_EQ(0, engine::Tasks::RunningCount());
}

TEST_F(TaskTest, TasksStopWhenTheirObjectIsDeactivatedOrDestroyed) {
    runner->StartCoroutine(Forever(a));
    go->SetActive(false);
    EXPECT_EQ(-100, a);
    // The object must be active again before the next start, since starting a task on an inactive
    // object fails.
    go->SetActive(true);
    runner->StartCoroutine(Forever(b));
    engine::Destroy(go);
    // Destruction is checked after a frame has passed, while deactivation above must stop the task
    // at once.
    Frames(1, 0.1f);
    EXPECT_EQ(-100, b);
}

TEST_F(TaskTest, DisablingTheComponentAloneKeepsItsTasks) {
    runner->StartCoroutine(Forever(a));
    runner->SetEnabled(false);
    Frames(2, 0.1f);
    EXPECT_EQ(3, a);
}

TEST_F(TaskTest, StartingOnAnInactiveObjectFailsWithOneError) {
    testing_support::LogCapture log;
    go->SetActive(false);
    auto h = runner->StartCoroutine(Forever(a));
    EXPECT_FALSE(h);
    // Zero shows the body was not entered at all: a first step would have made it 1, and a guard
    // destroyed with its frame would have left -100.
    EXPECT_EQ(0, a);
    EXPECT_EQ(1u, log.Errors().size());
}

Task<> StopsItself(engine::Component& owner, int& after) {
    owner.StopAllCoroutines();
    ++after;  // the current step still finishes
    co_await engine::NextFrame();
    ++after;
}

TEST_F(TaskTest, ATaskStoppingItselfEndsAtItsNextSuspension) {
    int after = 0;
    runner->StartCoroutine(StopsItself(*runner, after));
    // Running two frames shows that the step after the suspension does not come; it would have
    // made the counter 2.
    Frames(2, 0.1f);
    EXPECT_EQ(1, after);
}

Task<> Throws(Journal& j) {
    j.push_back("before");
    co_await engine::NextFrame();
    throw std::runtime_error("task failed");
}
Task<> SurvivesChild(Journal& j) {
    // The exception is not passed on to the awaiting task. This await completes normally, and the
    // parent goes on in the same frame in which the child threw.
    co_await Throws(j);
    j.push_back("parent goes on");
}

TEST_F(TaskTest, ExceptionEndsOnlyThatTaskWithOneErrorLine) {
    testing_support::LogCapture log;
    auto h = runner->StartCoroutine(Throws(j));
    runner->StartCoroutine(Forever(a));
    Frames(1, 0.1f);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(2, a);
    EXPECT_EQ(1, log.Count("task failed"));
    j.clear();
    runner->StartCoroutine(SurvivesChild(j));
    Frames(1, 0.1f);
    EXPECT_EQ((Journal{"before", "U", "parent goes on", "L"}), j);
}

Task<> WaitOther(engine::Coroutine other, Journal& j) {
    co_await other;
    j.push_back("other ended");
}

TEST_F(TaskTest, WaitingOnAnotherStartedTask) {
    // A journal of its own keeps the runner's U and L out, so only the order of the two tasks is
    // compared.
    Journal inner;
    auto first = runner->StartCoroutine(Steps(inner, 2));
    runner->StartCoroutine(WaitOther(first, inner));
    Frames(3, 0.1f);
    EXPECT_EQ((Journal{"step0", "step1", "end", "other ended"}), inner);
}

Task<> Until(bool& flag, Journal& j) {
    // The predicate reads the caller's flag by reference each time it is called, so a change made
    // between frames is seen by the next check.
    co_await engine::WaitUntil([&] { return flag; });
    j.push_back("flag");
}

TEST_F(TaskTest, WaitUntilChecksOncePerFrame) {
    bool flag = false;
    Journal inner;
    runner->StartCoroutine(Until(flag, inner));
    Frames(2, 0.1f);
    EXPECT_TRUE(inner.empty());
    flag = true;
    Frames(1, 0.1f);
    EXPECT_EQ((Journal{"flag"}), inner);
}

TEST_F(TaskTest, ResetDestroysSuspendedFramesWithoutLeaks) {
    runner->StartCoroutine(Forever(a));
    runner->StartCoroutine(ParentOfForever(a));
    // Both tasks are suspended here, one of them inside a nested task. Their guards write to a
    // while Reset destroys the frames, which works because the counter belongs to the fixture.
    Engine::Reset();
    EXPECT_EQ(-100, a);
}

}  // namespace
