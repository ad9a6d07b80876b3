// The in-process restart: cleanup, the named roots destroyed, "ReLoader" then
// "Loader" again, a fresh Lua environment and a new host booting from step 1.
#include "host_fixture.h"

#include "audio/audio_mgr.h"
#include "boot/ui_localize.h"
#include "core/coroutine_helper.h"
#include "effects/tracks/bullet_track_cache.h"
#include "haptics/vibrate_helper.h"
#include "platform/sdk_account.h"
#include "scripting/xlua_helper.h"

namespace host_test {
namespace {

class HostRestartTest : public HostTest {
protected:
    // Frames until the running restart has finished (or a bound is hit).
    bool FinishRestart() {
        for (int i = 0; i < 20 && GameReloader::goReloader(); ++i) Frames(1, 1.0f / 60.0f);
        Frames(6, 1.0f / 60.0f);  // the new host's probe and update hand-off
        return !GameReloader::goReloader();
    }
    int Count(const std::string& fragment) const { return log_.Count(fragment); }
};

TEST_F(HostRestartTest, ScriptRestartBootsAFreshHostWithAFreshEnvironment) {
    Script("main", R"(
        leftover = "from the first boot"
        XLuaHelper.RegistOnAndroidBackKey(function() end)
        GameReloader.RestartGame({ "Game", "UI" })
    )");
    Boot();
    Frames(6, 1.0f / 60.0f);
    ASSERT_TRUE(GameReloader::goReloader());
    EXPECT_TRUE(Game::onAndroidBackKey().empty());  // cleaned up at once
    lua::LuaEnv* first = Game::currentLuaEnv();
    ASSERT_NE(first, nullptr);

    // The second boot runs a changed entry script: the package is read anew.
    Script("main", "second = true");
    ASSERT_TRUE(FinishRestart());

    EXPECT_EQ(HostCount(), 1);
    ASSERT_NE(Game::currentLuaEnv(), nullptr);
    EXPECT_TRUE(LuaGlobal<bool>("second"));
    EXPECT_EQ(LuaGlobal<std::string>("leftover"), "");
    EXPECT_EQ(Count("[Game] boot 1 "), 2);
    EXPECT_EQ(Count("[Game] require 'main'"), 2);
    EXPECT_EQ(Count("[GameReloader] reloaded"), 1);
    EXPECT_NE(engine::SceneManager::GetSceneByName("ReLoader"), nullptr);
    EXPECT_NE(engine::SceneManager::GetSceneByName("Loader"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("GameReloader"), nullptr);
    // One UI tree: the old one was named in the destroy list.
    int uiRoots = 0;
    for (engine::GameObject* root : engine::SceneManager::PersistentScene()->GetRootGameObjects())
        uiRoots += root->name() == "UI" && !root->IsDestroyed();
    EXPECT_EQ(uiRoots, 1);
}

// What the process keeps outlives the restart; what a run set up is set up anew
// by the next boot without tripping over the first one's.
TEST_F(HostRestartTest, ARestartKeepsTheProcesssChoicesAndStartsTheRunsRegistriesAfresh) {
    Script("main", R"(
        AudioMgr.RegisterConfig(7, 'beep', 'sfx/beep.asset', true, false)  -- a second one would raise
        UILocalize.textLocalizeFunc_ = function(key) return '<' .. key .. '>' end
        XLuaHelper.RegistOnAndroidBackKey(function() end)
        if PrefsHelper.GetInt('restarted', 0) == 0 then
            PrefsHelper.SetInt('restarted', 1)
            PrefsHelper.Save()  -- the next boot loads the file
            AudioMgr.SetVolumeLevel(1, 0.25)
            GameConfig.channel = 'c9'
            VibrateHelper._vibrate_on = false
            GameReloader.RestartGame({ "Game", "UI" })
        end
    )");
    Boot();
    Frames(6, 1.0f / 60.0f);
    ASSERT_TRUE(GameReloader::goReloader());
    EXPECT_EQ(AudioMgr::Instance().FindId(7), nullptr);  // the run's registry went at once
    EXPECT_FALSE(UILocalize::textLocalizeFunc_());
    ASSERT_TRUE(FinishRestart());

    EXPECT_EQ(Count("[Game] boot 1 "), 2);
    EXPECT_TRUE(log_.Errors().empty()) << log_.Errors().front();
    EXPECT_NE(AudioMgr::Instance().FindId(7), nullptr);
    ASSERT_TRUE(UILocalize::textLocalizeFunc_());
    EXPECT_EQ(UILocalize::textLocalizeFunc_()("k"), "<k>");  // the second environment's lookup
    EXPECT_EQ(Game::onAndroidBackKey().size(), 1u);
    EXPECT_FLOAT_EQ(AudioMgr::GetVolumeLevel(1), 0.25f);
    EXPECT_EQ(GameConfig::channel(), "c9");
    EXPECT_FALSE(VibrateHelper::_vibrate_on());
}

TEST_F(HostRestartTest, OnlyNamedRootsOfThePersistentSceneAreDestroyed) {
    Script("main", "");
    Boot();
    Frames(6, 1.0f / 60.0f);
    auto keep = engine::GameObject::Create("Keep");
    engine::DontDestroyOnLoad(keep.get());
    auto lower = engine::GameObject::Create("game");  // names compare case-sensitively
    engine::DontDestroyOnLoad(lower.get());

    GameReloader::RestartGame({"Game", "UI", "Ghost"});
    ASSERT_TRUE(FinishRestart());
    EXPECT_FALSE(keep->IsDestroyed());
    EXPECT_FALSE(lower->IsDestroyed());
    EXPECT_EQ(HostCount(), 1);
}

TEST_F(HostRestartTest, RestartDuringRestartCleansUpAgainButReloadsOnce) {
    Script("main", "");
    Boot();
    Frames(6, 1.0f / 60.0f);
    GameReloader::RestartGame({"Game", "UI"});
    engine::GameObject* reloader = GameReloader::goReloader().get();
    ASSERT_NE(reloader, nullptr);

    // A second call in the same frame: the old host still stands, so its
    // scene's named roots go too; the handler registered meanwhile is dropped.
    XLuaHelper::RegisterOnAndroidBackKey([] {});
    auto extra = engine::GameObject::Create("Extra");
    engine::DontDestroyOnLoad(extra.get());
    GameReloader::RestartGame({"Extra"});
    EXPECT_TRUE(Game::onAndroidBackKey().empty());
    EXPECT_EQ(GameReloader::goReloader().get(), reloader);

    // A third call frames later, while the reload is still on its way.
    Frames(1, 1.0f / 60.0f);
    ASSERT_TRUE(GameReloader::goReloader());
    XLuaHelper::RegisterOnAndroidBackKey([] {});
    GameReloader::RestartGame({"Game"});
    EXPECT_TRUE(Game::onAndroidBackKey().empty());
    EXPECT_EQ(GameReloader::goReloader().get(), reloader);

    ASSERT_TRUE(FinishRestart());
    EXPECT_TRUE(extra->IsDestroyed());
    EXPECT_EQ(Count("[GameReloader] RestartGame"), 3);
    EXPECT_EQ(Count("[GameReloader] reloaded"), 1);
    EXPECT_EQ(Count("[Game] boot 1 "), 2);
    EXPECT_EQ(HostCount(), 1);
    EXPECT_EQ(engine::SceneManager::sceneCount(), 2);  // ReLoader and one Loader
}

TEST_F(HostRestartTest, CleanupStopsHelperTasksAndForgetsScriptTables) {
    Script("main", "account = {}");
    Boot();
    Frames(6, 1.0f / 60.0f);
    SDKAccount::Init(LuaGlobal<lua::LuaTable>("account"));
    ASSERT_TRUE(SDKAccount::Table().IsTable());
    int ticks = 0;
    auto counter = [](int& n) -> engine::Task<> {
        for (;;) {
            ++n;
            co_await engine::NextFrame{};
        }
    };
    engine::Coroutine task = CoroutineHelper::Run(counter(ticks));
    ASSERT_TRUE(task.IsRunning());
    engine::Ref<engine::GameObject> runner(CoroutineHelper::runner()->gameObject());

    Game::Cleanup();
    EXPECT_FALSE(task.IsRunning());
    EXPECT_TRUE(SDKAccount::Table().IsNil());
    const int stopped = ticks;
    Frames(3, 1.0f / 60.0f);
    EXPECT_EQ(ticks, stopped);
    EXPECT_FALSE(runner);  // the runner's object goes with it, not one more per restart
    EXPECT_EQ(engine::GameObject::Find("COROUTINES"), nullptr);
}

// The update's state goes with one call; the gateway's record stays for the process.
TEST_F(HostRestartTest, CleanupStartsTheUpdateStateAfresh) {
    Updater::flag_() = Updater::UpdateFlag::Resource;
    Updater::success() = true;
    Updater::_timeoutTimer() = 3;
    Updater::state().resourceUpdate = util::Failure{"earlier run"};
    Updater::state().stopInstallAfterStep = 2;
    Updater::SetDialog(nullptr);
    GameConfig::VersionInfo record;
    record.ResRoot = "https://cdn.example/";
    Updater::_newVersion() = record;

    Game::Cleanup();
    EXPECT_EQ(Updater::flag_(), Updater::UpdateFlag::None);
    EXPECT_FALSE(Updater::success());
    EXPECT_EQ(Updater::_timeoutTimer(), 0);
    EXPECT_TRUE(Updater::state().resourceUpdate.ok());
    EXPECT_EQ(Updater::state().stopInstallAfterStep, -1);
    EXPECT_NE(Updater::dialog(), nullptr);  // the host's notice window again
    ASSERT_TRUE(Updater::_newVersion());
    EXPECT_EQ(Updater::_newVersion()->ResRoot, "https://cdn.example/");
}

// Pooled trajectories may hold the old environment's tables: the restart drops them.
TEST_F(HostRestartTest, CleanupDropsThePooledTrajectories) {
    using Id = BulletTrackCache::CacheID;
    auto track = BulletTrackCache::Instance().Get(Id::BulletTrackLuaDelegate);
    track->Destroy();
    ASSERT_EQ(BulletTrackCache::Instance().pooledCount(Id::BulletTrackLuaDelegate), 1u);
    Game::Cleanup();
    EXPECT_EQ(BulletTrackCache::Instance().pooledCount(Id::BulletTrackLuaDelegate), 0u);
    EXPECT_NE(BulletTrackCache::Instance().Get(Id::BulletTrackLuaDelegate), track);
}

TEST_F(HostRestartTest, SeveralRestartsLeaveOneHostAndNoDelegates) {
    Script("main", R"(
        XLuaHelper.RegistOnAndroidBackKey(function() end)
        local big = {}
        for i = 1, 1000 do big[i] = { i } end
    )");
    Boot();
    Frames(6, 1.0f / 60.0f);
    for (int round = 0; round < 4; ++round) {
        GameReloader::RestartGame({"Game", "UI"});
        ASSERT_TRUE(FinishRestart()) << "round " << round;
        ASSERT_EQ(HostCount(), 1) << "round " << round;
        ASSERT_NE(Game::currentLuaEnv(), nullptr);
        EXPECT_EQ(Game::currentLuaEnv()->DelegateCount(), 1u);  // the new boot's one handler
    }
    EXPECT_EQ(Count("[Game] boot 1 "), 5);
    const auto stats = engine::Engine::stats();
    EXPECT_LT(stats.liveObjects, 40);
}

}  // namespace
}  // namespace host_test
