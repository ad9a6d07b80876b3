// Work on a worker thread that a frame task waits for. In a frame loop paced
// to the wall clock the task resumes in the same frame when the work ends
// within the frame's spare time, instead of a frame later; frames stepped one
// at a time never block on the work.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/task.h"
#include "engine/time.h"
#include "support/test_env.h"
#include "update/off_thread.h"
#include "util/result.h"

namespace {

class Host : public engine::Component {};

struct Waited {
    int result = 0;
    int32_t frame = -1;  // the frame in which the task went on
};

engine::Task<> WaitForWork(std::chrono::milliseconds length, Waited& waited) {
    std::function<int()> work = [length] {
        std::this_thread::sleep_for(length);
        return 7;
    };
    waited.result = co_await OffThread(std::move(work));
    waited.frame = engine::Time::frameCount();
}

class OffThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        host = engine::GameObject::Create("Host")->AddComponent<Host>();
    }
    void TearDown() override { engine::Engine::Reset(); }
    Host* host = nullptr;
};

TEST_F(OffThreadTest, WorkThatEndsInTheFrameSpareTimeEndsTheWaitInThatFrame) {
    Waited waited;
    host->StartCoroutine(WaitForWork(std::chrono::milliseconds(20), waited));
    const int32_t first = engine::Time::frameCount() + 1;
    // Frames of 0.4 s while the work is in flight: the first has 0.3 s to spare.
    engine::Engine::RunFixed(0.4f, 2);
    EXPECT_EQ(waited.result, 7);
    EXPECT_EQ(waited.frame, first);
}

TEST_F(OffThreadTest, SteppedFramesDoNotBlockOnTheWork) {
    Waited waited;
    host->StartCoroutine(WaitForWork(std::chrono::milliseconds(300), waited));
    engine::Engine::Step(0.1f);
    EXPECT_EQ(waited.frame, -1);  // the frame went on without the work
    while (waited.frame < 0) engine::Engine::Step(0.1f);
    EXPECT_EQ(waited.result, 7);
}

// Work that throws ends the waiting step with one error line; the step that
// awaited it gets a failure, not a success it never had.
engine::Task<> InstallThatThrows(util::Status& seen) {
    std::function<util::Status()> work = []() -> util::Status { throw std::runtime_error("disk gone"); };
    seen = co_await OffThread(std::move(work));
}

TEST_F(OffThreadTest, WorkThatThrowsGivesTheAwaitingStepAFailure) {
    testing_support::LogCapture log;
    util::Status seen;
    host->StartCoroutine(InstallThatThrows(seen));
    while (engine::Tasks::RunningCount() > 0) engine::Engine::Step(0.1f);
    EXPECT_FALSE(seen);
    EXPECT_EQ(util::kUnfinished, seen.error());
    EXPECT_EQ(1, log.Count("disk gone"));
}

}  // namespace
