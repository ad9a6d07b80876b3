// Player::Run, the work behind `salvo run`: settings and overrides before the
// engine set-up, the start scene, bounded or quitting runs, clear failures.
#include "host_fixture.h"

#include "boot/player.h"

namespace host_test {
namespace {

class HostPlayerTest : public HostTest {
protected:
    Player::Options Options() const {
        Player::Options o;
        o.packageDir = package_.str();
        o.dataDir = (data_ / "nested/data").string();
        o.fixedDt = 1.0f / 60.0f;
        o.frames = 20;
        return o;
    }
    bool ErrorContains(const std::string& fragment) const {
        for (const std::string& e : log_.Errors())
            if (e.find(fragment) != std::string::npos) return true;
        return false;
    }
};

TEST_F(HostPlayerTest, RunsTheFramesAndAppliesSettingsBeforeTheEngine) {
    package_.Write("settings.json", R"({ "gateway": { "host": "file.example" } })");
    Script("main", "XLuaHelper.CloseBootScreen()");
    Player::Options o = Options();
    o.overrides = {"gateway.host=override.example"};
    o.platform = engine::RuntimePlatform::WindowsPlayer;
    o.network = engine::NetworkReachability::NotReachable;

    EXPECT_EQ(Player::Run(o), 0);
    EXPECT_TRUE(log_.Contains("[salvo] stopped after 20 frames"));
    EXPECT_EQ(GameConfig::versionRequestUrl, "https://override.example/api/ver/get2");
    EXPECT_TRUE(std::filesystem::is_directory(data_ / "nested/data"));
    EXPECT_TRUE(log_.Contains("[Game] require 'main'"));
    EXPECT_EQ(engine::Application::Platform(), engine::RuntimePlatform::WindowsPlayer);
    EXPECT_EQ(engine::Application::InternetReachability(), engine::NetworkReachability::NotReachable);
    // The run leaves nothing behind.
    EXPECT_EQ(Game::currentLuaEnv(), nullptr);
    EXPECT_EQ(engine::Engine::stats().liveObjects, 0);
}

TEST_F(HostPlayerTest, QuitFromScriptsEndsTheRunEarly) {
    Script("main", "Application.Quit()");
    Player::Options o = Options();
    o.frames = 0;  // no bound: only the quit ends it
    o.gateway = "http://127.0.0.1:1/api/ver/get2";
    EXPECT_EQ(Player::Run(o), 0);
    EXPECT_TRUE(log_.Contains("[salvo] quit after "));
    EXPECT_EQ(GameConfig::versionRequestUrl, "http://127.0.0.1:1/api/ver/get2");
}

TEST_F(HostPlayerTest, BareGatewayBaseUrlGetsTheVersionRequestPath) {
    Script("main", "Application.Quit()");
    for (const char* base : {"http://127.0.0.1:1", "http://127.0.0.1:1/"}) {
        Player::Options o = Options();
        o.frames = 0;
        o.gateway = base;
        EXPECT_EQ(Player::Run(o), 0);
        EXPECT_EQ(GameConfig::versionRequestUrl, "http://127.0.0.1:1/api/ver/get2") << base;
    }
}

TEST_F(HostPlayerTest, DeviceProfileGivesTheGameThatPhonesScreen) {
    Script("main", "print('notch ' .. tostring(PhoneHelper.HasNotch())) Application.Quit()");
    Player::Options o = Options();
    o.device = "redmi-note-8";
    EXPECT_EQ(Player::Run(o), 0);
    EXPECT_TRUE(log_.Contains("[salvo] device redmi-note-8: 1080 x 2340, notch 84"));
    EXPECT_TRUE(log_.Contains("notch true"));
}

struct BadRunCase {
    const char* name;
    void (*change)(Player::Options&, const testing_support::TempDir& package);
    const char* error;
};

class HostPlayerBadRunTest : public HostPlayerTest, public ::testing::WithParamInterface<BadRunCase> {};

TEST_P(HostPlayerBadRunTest, FailsWithOneClearLine) {
    Player::Options o = Options();
    GetParam().change(o, package_);
    EXPECT_EQ(Player::Run(o), 1);
    EXPECT_TRUE(ErrorContains(GetParam().error)) << GetParam().error;
    EXPECT_EQ(engine::Engine::stats().liveObjects, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostPlayerBadRunTest,
    ::testing::Values(
        BadRunCase{"MissingPackage", [](Player::Options& o, const auto&) { o.packageDir += "/absent"; },
                   "no app package"},
        BadRunCase{"NoLoaderScene",
                   [](Player::Options&, const auto& p) { std::filesystem::remove(p / "Scenes/Loader.scene.json"); },
                   "Scenes/Loader.scene.json is missing"},
        BadRunCase{"BrokenLoaderScene",
                   [](Player::Options&, const auto& p) { p.Write("Scenes/Loader.scene.json", "{ not json"); },
                   "the start scene \"Loader\" did not load"},
        BadRunCase{"MissingSettingsFile", [](Player::Options& o, const auto&) { o.settingsFile = "/absent.json"; },
                   "no settings file"},
        BadRunCase{"BadOverride", [](Player::Options& o, const auto&) { o.overrides = {"novalue"}; },
                   "bad --set 'novalue'"},
        BadRunCase{"GatewayNotHttp", [](Player::Options& o, const auto&) { o.gateway = "ftp://x/y"; },
                   "--gateway must be an http"},
        BadRunCase{"UnknownDevice", [](Player::Options& o, const auto&) { o.device = "nokia-3310"; },
                   "no device profile 'nokia-3310'"},
        BadRunCase{"MissingCaFile", [](Player::Options& o, const auto&) { o.caFile = "/absent.pem"; },
                   "cannot use the CA file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace host_test
