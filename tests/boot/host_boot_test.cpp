// The boot sequence of the host: its steps in order within the first frame,
// the engine settings it applies, the boot screen and the hand-off to Lua.
#include "host_fixture.h"

#include <gmock/gmock.h>

#include <thread>

#include "boot/boot_screen.h"
#include "engine/canvas_scaler.h"
#include "engine/settings.h"
#include "scripting/lua_bridge_animator_event.h"
#include "scripting/xlua_helper.h"
#include "util/log.h"

namespace host_test {
namespace {

using ::testing::ElementsAre;

TEST_F(HostTest, BootStepsRunInOrderAndTheFirstFourteenWithinTheFirstFrame) {
    Script("main", "booted = _ANDROID == true and _PUBLISH == true and _OVERSEAS == true");
    Boot();
    Frames(1, 1.0f / 60.0f);
    EXPECT_THAT(StepNumbers(), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14));
    EXPECT_EQ(Game::currentLuaEnv(), nullptr);

    Frames(5, 1.0f / 60.0f);
    EXPECT_THAT(StepNumbers(), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    ASSERT_NE(Game::currentLuaEnv(), nullptr);
    EXPECT_TRUE(LuaGlobal<bool>("booted"));
    EXPECT_TRUE(Updater::success());
    EXPECT_TRUE(log_.Contains("[Game] require 'main'"));
}

TEST_F(HostTest, BootAppliesEngineSettingsAndKeepsHostAndUiAcrossLoads) {
    LuaBridgeAnimatorEvent::Presentation() = {};
    Boot();
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
    EXPECT_EQ(engine::QualitySettings::vSyncCount(), 0);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 2);
    EXPECT_FALSE(util::VerboseLogOn());
    EXPECT_EQ(Game::UIResolution(), glm::vec2(1280.0f, 720.0f));

    // Device facts go to the engine log: the data folder, then the device lines.
    EXPECT_TRUE(log_.Contains(data_.str()));
    EXPECT_TRUE(log_.Contains("Device: " + engine::SystemInfo::deviceModel() + "\nProcessor: "));
    EXPECT_TRUE(log_.Contains("FrameRate: 60fps"));

    engine::GameObject* host = engine::GameObject::Find("Game");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->scene(), engine::SceneManager::PersistentScene());
    EXPECT_EQ(engine::GameObject::Find("UI")->scene(), engine::SceneManager::PersistentScene());
    for (const char* container : {"Game/Effects", "Game/Sounds"}) EXPECT_NE(engine::GameObject::Find(container), nullptr);
    // Animation events reach effects, sounds, vibration and the battle camera.
    const auto& presentation = LuaBridgeAnimatorEvent::Presentation();
    EXPECT_TRUE(presentation.makeEffect && presentation.playSound && presentation.vibrateSkill &&
                presentation.cameraRestPosition);

    // A single scene load keeps them.
    engine::SceneManager::LoadScene("ReLoader");
    EXPECT_NE(engine::GameObject::Find("Game"), nullptr);
    EXPECT_NE(engine::GameObject::Find("UI/Canvas/booting"), nullptr);
}

TEST_F(HostTest, BootScreenShowsVersionAndTheScriptsCloseIt) {
    Script("main", R"(
        XLuaHelper.UpdateBootingProgress(0.425, "from main")
        if _G.closeNow then XLuaHelper.CloseBootScreen() end
    )");
    Boot();
    Frames(1, 1.0f / 60.0f);
    BootScreen* screen = Game::booting().get();
    ASSERT_NE(screen, nullptr);
    engine::GameObject* panel = engine::GameObject::Find("UI/Canvas/booting");
    EXPECT_EQ(screen->gameObject(), panel);
    EXPECT_TRUE(panel->activeSelf());

    // A second show changes nothing.
    Game::Current()->ShowBootScreen();
    EXPECT_EQ(Game::booting().get(), screen);
    EXPECT_EQ(panel->GetComponents<BootScreen>().size(), 1u);

    Frames(5, 1.0f / 60.0f);
    ASSERT_NE(Game::currentLuaEnv(), nullptr);
    EXPECT_EQ(screen->version(), "version 1.0.1009");  // reported by the update driver
    EXPECT_EQ(screen->value(), "42.5%");
    EXPECT_EQ(screen->info(), "from main");
    EXPECT_EQ(PrefsHelper::Data().StrPrefs.count("BootSpecial"), 1u);  // saved at Finish

    // The scripts close it: the panel and the notice template go.
    ASSERT_TRUE(Game::currentLuaEnv()->DoString("XLuaHelper.CloseBootScreen()").ok);
    EXPECT_EQ(Game::booting().get(), nullptr);
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(engine::GameObject::Find("UI/Canvas/booting"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("UI/Canvas/prebreaking"), nullptr);

    // Without the panel nothing can be shown again, and progress goes nowhere.
    Game::Current()->ShowBootScreen();
    EXPECT_EQ(Game::booting().get(), nullptr);
    XLuaHelper::UpdateBootingProgress(1.0f, "nobody");
}

TEST_F(HostTest, WithoutBootPanelTheBootGoesOnWithoutScreen) {
    package_.Write("Scenes/Loader.scene.json", kLoaderSceneWithoutBootPanel);
    Script("main", "XLuaHelper.UpdateBootingProgress(0.5, 'x'); XLuaHelper.CloseBootScreen(); ran = true");
    Boot();
    Frames(6, 1.0f / 60.0f);
    EXPECT_EQ(Game::booting().get(), nullptr);
    EXPECT_EQ(Game::UIResolution(), glm::vec2(0.0f, 0.0f));
    EXPECT_TRUE(LuaGlobal<bool>("ran"));
    EXPECT_TRUE(log_.Errors().empty()) << log_.Errors().front();
}

TEST_F(HostTest, ProgressCallbackFollowsTheStages) {
    Boot();
    Frames(1, 1.0f / 60.0f);
    BootScreen* screen = Game::booting().get();
    ASSERT_NE(screen, nullptr);
    using Stage = Updater::UpdateStage;

    // Without localised texts "totalsize" is empty: the info is shown unchanged.
    Game::OnUpdateProgress(Stage::DownloadRes, 0.5f, "12 MB");
    EXPECT_EQ(screen->info(), "12 MB");
    EXPECT_EQ(screen->value(), "50.0%");
    Game::OnUpdateProgress(Stage::DownloadRes, 0.25f, "");
    EXPECT_EQ(screen->info(), "");

    // Stages without an action leave the screen as it is.
    for (Stage quiet : {Stage::None, Stage::CheckChange, Stage::ExternalRes, Stage::FetchNews, Stage::DiskFull,
                        Stage::LagNet, Stage::Unknown}) {
        Game::OnUpdateProgress(quiet, 1.0f, "ignored");
        EXPECT_EQ(screen->value(), "25.0%");
    }
    Game::OnUpdateProgress(Stage::CheckDataIntegrity, 1.0f, "done");
    EXPECT_EQ(screen->value(), "100.0%");
    EXPECT_EQ(screen->info(), "done");
}

}  // namespace
}  // namespace host_test

namespace host_test {
namespace {

TEST_F(HostTest, FrameTickRunsCallbacksQueuedByOtherThreads) {
    Script("main", "");
    Boot();
    Frames(6, 1.0f / 60.0f);
    ASSERT_NE(Game::currentLuaEnv(), nullptr);
    int ran = 0;
    std::thread worker([&ran] { CallbackHelp::CallOnMainThread([&ran] { ++ran; }); });
    worker.join();
    EXPECT_EQ(ran, 0);
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(ran, 1);
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace host_test
