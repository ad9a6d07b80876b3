// The end of a run (a root destroyed or cleared): the scenes unload first, so
// OnDisable/OnDestroy still see the states their objects reach, and the next
// run starts from start values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/main_thread.h"
#include "engine/services.h"
#include "engine/settings.h"
#include "engine/time.h"

namespace {

// Notes what the run's other states hold while it goes.
class Witness : public engine::Component {
public:
    explicit Witness(std::vector<std::string>* seen) : seen_(seen) {}
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) {
        seen_->push_back(std::string(what) + " scale " + std::to_string(engine::Time::timeScale()) + " width " +
                         std::to_string(engine::Screen::width()) + " frame " +
                         std::to_string(engine::Time::frameCount()));
    }
    std::vector<std::string>* seen_;
};

TEST(RunTeardown, ScenesUnloadBeforeTheStatesBuiltAfterThem) {
    std::vector<std::string> seen;
    {
        engine::Services root;
        engine::GameObject::Create("witness")->AddComponent<Witness>(&seen);
        // Built after the scene: still there while it unloads.
        engine::Time::SetTimeScale(0.5f);
        engine::Screen::SetResolution(640, 480);
        engine::Engine::Step(0.1f);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"OnDisable scale 0.500000 width 640 frame 1",
                                              "OnDestroy scale 0.500000 width 640 frame 1"}));
}

TEST(RunTeardown, ResetStartsEveryStateOverAndDropsWhatWasPosted) {
    engine::Services root;
    int ran = 0;
    engine::Time::SetTimeScale(2);
    engine::Application::SetTargetFrameRate(30);
    engine::Application::quitting.Add([] {});
    engine::Engine::Step(0.1f);
    engine::MainThread::Post([&ran] { ++ran; });
    engine::Engine::Reset();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(engine::Time::frameCount(), 0);
    EXPECT_EQ(engine::Application::targetFrameRate(), -1);
    EXPECT_TRUE(engine::Application::quitting.empty());
    engine::Engine::Step(0.1f);
    EXPECT_EQ(ran, 0);
}

}  // namespace
