#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/async_operation.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/main_thread.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "engine_fixture.h"
#include "support/test_env.h"

namespace {

using engine::Application;
using engine::Engine;
using engine::Input;
using engine::KeyCode;
using engine::Time;

class FrameLoopTest : public engine_test::EngineTest {};

TEST_F(FrameLoopTest, TimeAdvancesScaledAndUnscaled) {
    Time::SetTimeScale(0.5f);
    // Four frames of 0.25 s make 1 s unscaled. At scale 0.5 that is 0.5 s of scaled time and 0.125
    // s per frame.
    Frames(4, 0.25f);
    EXPECT_EQ(4, Time::frameCount());
    EXPECT_FLOAT_EQ(1.0f, Time::unscaledTime());
    EXPECT_FLOAT_EQ(0.5f, Time::time());
    EXPECT_FLOAT_EQ(0.125f, Time::deltaTime());
    EXPECT_FLOAT_EQ(0.25f, Time::unscaledDeltaTime());
    EXPECT_FLOAT_EQ(1.0f, Time::realtimeSinceStartup());  // simulated in deterministic runs
}

// Counts fixed steps and keeps the deltaTime seen inside the last one, which must be the fixed
// step and not the length of the frame.
class FixedCounter : public engine::Component {
public:
    int fixed = 0;
    float seenDelta = 0;
    void FixedUpdate() override {
        ++fixed;
        seenDelta = Time::deltaTime();
    }
};

TEST_F(FrameLoopTest, FixedStepsFollowScaledTimeWithACap) {
    auto* c = engine::GameObject::Create("F")->AddComponent<FixedCounter>();
    Time::SetFixedDeltaTime(0.02f);
    Frames(10, 0.01f);  // 0.1 s: 5 fixed steps
    EXPECT_EQ(5, c->fixed);
    EXPECT_FLOAT_EQ(0.02f, c->seenDelta);
    // At scale 0 no scaled time builds up, so ten more frames add no fixed step.
    Time::SetTimeScale(0.0f);
    Frames(10, 0.01f);
    EXPECT_EQ(5, c->fixed);
    Time::SetTimeScale(1.0f);
    Frames(1, 10.0f);  // a long hitch adds at most maximumDeltaTime
    // Uncapped, 10 s would need 500 steps of 0.02 s. The cap leaves 16, which is 0.32 s of
    // simulated time.
    EXPECT_EQ(5 + 16, c->fixed);
}

TEST_F(FrameLoopTest, KeyDownLastsOneFrame) {
    Input::PressKey(KeyCode::Escape);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));  // from the next frame on
    Frames(1, 0.1f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Frames(1, 0.1f);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Input::ReleaseKey(KeyCode::Escape);
    Frames(1, 0.1f);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
    Input::TapKey(KeyCode::Space);
    Frames(1, 0.1f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    Frames(1, 0.1f);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

// Writes every event into one list, so a test can compare the order across different callbacks as
// well as their number.
class AppEvents : public engine::Component {
public:
    std::vector<std::string> got;
    void OnApplicationQuit() override { got.push_back("quit"); }
    void OnApplicationFocus(bool f) override { got.push_back(f ? "focus" : "blur"); }
    void OnApplicationPause(bool p) override { got.push_back(p ? "pause" : "resume"); }
};

TEST_F(FrameLoopTest, ApplicationEventsReachEnabledComponentsThenListeners) {
    auto* c = engine::GameObject::Create("A")->AddComponent<AppEvents>();
    auto* off = engine::GameObject::Create("B")->AddComponent<AppEvents>();
    off->SetEnabled(false);
    // The listener writes to the same list as the component, which shows that OnApplicationQuit
    // runs before the quitting event.
    Application::quitting.Add([&] { c->got.push_back("quitting event"); });
    Application::SetFocus(false);
    Application::SetFocus(false);  // unchanged: nothing
    Application::SetPause(true);
    Application::Quit();
    // A second Quit must not send the events again; the exact list below would show a duplicate.
    Application::Quit();
    EXPECT_EQ((std::vector<std::string>{"blur", "pause", "quit", "quitting event"}), c->got);
    EXPECT_TRUE(off->got.empty());
    EXPECT_EQ(0, Engine::RunFixed(0.1f, 10));  // loops stop once quitting
}

TEST_F(FrameLoopTest, RunFixedStopsWhenTheApplicationQuitsMidRun) {
    class Quitter : public engine::Component {
        void Update() override {
            // The frame count is already 3 during the third Update. That frame is finished and
            // counted, so RunFixed returns 3 out of the 100 asked for.
            if (Time::frameCount() == 3) Application::Quit();
        }
    };
    engine::GameObject::Create("Q")->AddComponent<Quitter>();
    EXPECT_EQ(3, Engine::RunFixed(0.1f, 100));
}

TEST_F(FrameLoopTest, RunRealtimeRunsTheRequestedFrames) {
    // A target of 1000 frames per second leaves about 1 ms per frame, which keeps a real-time run
    // short.
    Application::SetTargetFrameRate(1000);
    EXPECT_EQ(3, Engine::RunRealtime(0, 3));
    EXPECT_EQ(3, Time::frameCount());
}

TEST_F(FrameLoopTest, PostedWorkRunsAtTheStartOfTheNextFrameInOrder) {
    std::vector<int> order;
    std::thread a([&] { engine::MainThread::Post([&] { order.push_back(1); }); });
    a.join();
    engine::MainThread::Post([&] {
        order.push_back(2);
        engine::MainThread::Post([&] { order.push_back(3); });  // waits a frame
    });
    EXPECT_TRUE(order.empty());
    Frames(1, 0.1f);
    EXPECT_EQ((std::vector<int>{1, 2}), order);
    Frames(1, 0.1f);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), order);
}

TEST_F(FrameLoopTest, SettingsAndDeviceFactsAreRecorded) {
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    engine::QualitySettings::SetVSyncCount(0);
    engine::QualitySettings::SetQualityLevel(2);
    Application::SetTargetFrameRate(60);
    engine::DeviceProfile p;
    p.deviceModel = "Pixel 7";
    p.systemMemorySize = 7777;
    engine::SystemInfo::SetDeviceProfile(p);
    EXPECT_EQ(-1, engine::Screen::sleepTimeout());
    EXPECT_EQ(0, engine::QualitySettings::vSyncCount());
    EXPECT_EQ(2, engine::QualitySettings::GetQualityLevel());
    EXPECT_EQ(60, Application::targetFrameRate());
    EXPECT_EQ("Pixel 7", engine::SystemInfo::deviceModel());
    EXPECT_EQ(7777, engine::SystemInfo::systemMemorySize());
    // Reset must drop the device profile and the target frame rate, so that one test's settings do
    // not leak into the next.
    Engine::Reset();
    EXPECT_EQ("Salvo Headless", engine::SystemInfo::deviceModel());
    EXPECT_EQ(-1, Application::targetFrameRate());
}

TEST_F(FrameLoopTest, AThrowingListenerIsLoggedAndTheOthersStillRun) {
    testing_support::LogCapture log;
    int after = 0;
    // The throwing listener is added first, so the counting one runs only if the exception is
    // caught for each listener separately. The callbacks of the async operation are arranged the
    // same way.
    Application::focusChanged.Add([](bool) { throw std::runtime_error("listener broke"); });
    Application::focusChanged.Add([&](bool) { ++after; });
    auto op = std::make_shared<engine::AsyncOperation>();
    op->OnCompleted([](engine::AsyncOperation&) { throw std::runtime_error("callback broke"); });
    op->OnCompleted([&](engine::AsyncOperation&) { ++after; });
    Application::SetFocus(false);
    op->Complete();
    // One count comes from the focus listener and one from the completion callback.
    EXPECT_EQ(2, after);
    EXPECT_EQ(1, log.Count("listener broke"));
    EXPECT_EQ(1, log.Count("callback broke"));
}

}  // namespace
