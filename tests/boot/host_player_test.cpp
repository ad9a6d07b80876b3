// Player::Run, the work behind `salvo run`: settings and overrides before the
// engine set-up, the start scene, bounded or quitting runs, clear failures.
#include "host_fixture.h"

#include <sndfile.h>

#include "boot/player.h"

namespace host_test {
namespace {

// Starts each case through Player::Run rather than HostTest's Boot and Frames. The Lua environment
// is already gone when Run returns, so the scripts here hand their findings out through the log or
// PrefsHelper.
class HostPlayerTest : public HostTest {
protected:
    // Baseline for a run that succeeds; each test changes only the fields it is about. 20 frames
    // of 1/60 s make a third of a second of game time.
    Player::Options Options() const {
        Player::Options o;
        o.packageDir = package_.str();
        // Neither level of this path exists beforehand, so the run has to create both; the first
        // test checks that it did.
        o.dataDir = (data_ / "nested/data").string();
        o.fixedDt = 1.0f / 60.0f;
        o.frames = 20;
        return o;
    }
    // Looks through all captured error lines, so the match need not be in the last one.
    bool ErrorContains(const std::string& fragment) const {
        for (const std::string& e : log_.Errors())
            if (e.find(fragment) != std::string::npos) return true;
        return false;
    }
};

TEST_F(HostPlayerTest, RunsTheFramesAndAppliesSettingsBeforeTheEngine) {
    // Names a different host than the override below, so the final URL shows which of the two
    // wins.
    package_.Write("settings.json", R"({ "gateway": { "host": "file.example" } })");
    // The run's configuration goes with it: the scripts note what they saw in the
    // preferences, which the process keeps.
    Script("main", "PrefsHelper.SetString('gateway', GameConfig.versionRequestUrl); XLuaHelper.CloseBootScreen()");
    Player::Options o = Options();
    o.overrides = {"gateway.host=override.example"};
    o.platform = engine::RuntimePlatform::WindowsPlayer;
    o.network = engine::NetworkReachability::NotReachable;

    EXPECT_EQ(Player::Run(o), 0);
    EXPECT_TRUE(log_.Contains("salvo run: stopped after 20 frames"));
    // Only a host was configured: the https scheme and the request path come from the settings
    // code, and the command-line override beats settings.json.
    EXPECT_EQ(PrefsHelper::GetString("gateway", ""), "https://override.example/api/ver/get2");
    EXPECT_TRUE(std::filesystem::is_directory(data_ / "nested/data"));
    EXPECT_TRUE(log_.Contains("[Game] require 'main'"));
    // The platform setting outlives the run; HostTest::TearDown puts Android back for the next
    // test.
    EXPECT_EQ(engine::Application::Platform(), engine::RuntimePlatform::WindowsPlayer);
    EXPECT_EQ(engine::Application::InternetReachability(), engine::NetworkReachability::NotReachable);
    // The run leaves nothing behind.
    EXPECT_EQ(Game::currentLuaEnv(), nullptr);
    EXPECT_EQ(engine::Engine::stats().liveObjects, 0);
}

TEST_F(HostPlayerTest, QuitFromScriptsEndsTheRunEarly) {
    Script("main", "PrefsHelper.SetString('gateway', GameConfig.versionRequestUrl); Application.Quit()");
    Player::Options o = Options();
    o.frames = 0;  // no bound: only the quit ends it
    // This URL already carries a path and must reach the scripts unchanged, unlike the bare base
    // URLs in the next test.
    o.gateway = "http://127.0.0.1:1/api/ver/get2";
    EXPECT_EQ(Player::Run(o), 0);
    EXPECT_TRUE(log_.Contains("salvo run: quit after "));
    EXPECT_EQ(PrefsHelper::GetString("gateway", ""), "http://127.0.0.1:1/api/ver/get2");
}

TEST_F(HostPlayerTest, BareGatewayBaseUrlGetsTheVersionRequestPath) {
    Script("main", "PrefsHelper.SetString('gateway', GameConfig.versionRequestUrl); Application.Quit()");
    // With and without the trailing slash, both must give the same URL, with no doubled slash
    // before "api".
    for (const char* base : {"http://127.0.0.1:1", "http://127.0.0.1:1/"}) {
        Player::Options o = Options();
        o.frames = 0;
        o.gateway = base;
        // Preferences survive a run, so without this the second pass could succeed on the value
        // the first one stored.
        PrefsHelper::Clear();
        EXPECT_EQ(Player::Run(o), 0);
        EXPECT_EQ(PrefsHelper::GetString("gateway", ""), "http://127.0.0.1:1/api/ver/get2") << base;
    }
}

// --audio-out: the mix of the run, as long as the run, sound only where the script played one.
TEST_F(HostPlayerTest, AudioOutWritesTheRunsMix) {
    Script("main", R"(
        local clip = AudioClip.Create("beep", 800, 1, 8000, false)   -- 0.1 s
        local samples = {}
        for i = 1, 800 do samples[i] = 0.5 * math.sin(i * 0.3) end
        clip:SetData(samples, 0)
        local go = GameObject("beeper")
        local source = go:AddComponent("AudioSource")
        source.clip = clip
        source:Play()
    )");
    Player::Options o = Options();
    o.audioOut = (data_ / "run.wav").string();
    o.gateway = "http://127.0.0.1:1/api/ver/get2";  // refused at once: the scripts start soon
    // Two seconds of game time, which leaves room for the boot, the 0.1 s clip and silence after
    // it.
    o.frames = 120;
    ASSERT_EQ(Player::Run(o), 0);
    ASSERT_TRUE(log_.Contains("[Game] require 'main'"));
    SF_INFO info{};
    SNDFILE* f = sf_open(o.audioOut.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    // Samples are interleaved, so the buffer holds frames times channels values.
    std::vector<float> pcm(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(f, pcm.data(), info.frames);
    sf_close(f);
    EXPECT_EQ(info.frames, 96000);  // 120 frames of 1/60 s at 48 kHz
    int64_t first = -1, last = -1;
    // Index i * 2 takes the first channel of each stereo frame. The threshold of 1e-3 separates
    // the tone from silence; first is set once, while last moves on to the final loud sample.
    for (int64_t i = 0; i < info.frames; ++i)
        if (std::abs(pcm[size_t(i) * 2]) > 1e-3f) {
            if (first < 0) first = i;
            last = i;
        }
    ASSERT_GE(first, 0) << "the sound is missing";
    EXPECT_GT(first, 0);                               // silence before the script ran
    // 0.1 s at 48 kHz is 4800 output frames, although the clip itself has 800 samples at 8 kHz.
    // The tolerance covers quiet samples at the edges that stay under the threshold.
    EXPECT_NEAR(double(last - first), 4800.0, 20.0);   // the 0.1 s clip, then silence
    // One game frame is 48000 / 60 = 800 output frames, so a start at a multiple of 800 lies
    // exactly on a frame boundary. The clip's first sample is 0.5 * sin(0.3), about 0.15, well
    // above the threshold.
    EXPECT_EQ(first % 800, 0);                         // it starts on a frame's time
}

TEST_F(HostPlayerTest, AudioOutToAnUnwritablePathFails) {
    Player::Options o = Options();
    // Unlike the data folder, the parent folders of the audio file are not created, so the run
    // fails.
    o.audioOut = (data_ / "no/such/folder/run.wav").string();
    EXPECT_EQ(Player::Run(o), 1);
    EXPECT_TRUE(ErrorContains("cannot write the audio file"));
}

TEST_F(HostPlayerTest, TouchesFileDrivesTheScripts) {
    // A 100 x 100 element in the middle of the screen whose press quits the game.
    Script("main", R"(
        XLuaHelper.CloseBootScreen()
        local canvas = GameObject('TouchCanvas')
        canvas:AddComponent('Canvas') canvas:AddComponent('RectTransform')
        local pad = GameObject('Pad')
        pad.transform:SetParent(canvas.transform, false)
        pad:AddComponent('RectTransform')
        pad:AddComponent('Image')
        LuaBridgeBase.Bind(LuaBridgeType.PressUI, pad, {}, { [BehaviourFunc.PointerDown] = function(self, d)
            print('pressed at ' .. d.position.x) Application.Quit() end })
    )");
    // If the scripts have not bound the pad by 0.5 s, the press at 1.0 s can still reach it. The
    // release in between makes the second "down" a new press.
    package_.Write("touches.json", R"([{"time": 0.5, "phase": "down", "x": 960, "y": 540},
                                       {"time": 0.6, "phase": "up", "x": 960, "y": 540},
                                       {"time": 1.0, "phase": "down", "x": 960, "y": 540}])");
    Player::Options o = Options();
    // Four seconds, well past the last touch, so a run that ends by quitting shows that a press
    // arrived.
    o.frames = 240;
    o.touches = (package_ / "touches.json").string();
    EXPECT_EQ(Player::Run(o), 0);
    EXPECT_TRUE(log_.Contains("pressed at 960"));
    EXPECT_TRUE(log_.Contains("salvo run: quit after "));
}

TEST_F(HostPlayerTest, DeviceProfileGivesTheGameThatPhonesScreen) {
    Script("main", "print('notch ' .. tostring(PhoneHelper.HasNotch())) Application.Quit()");
    Player::Options o = Options();
    // Checked from both sides: the log line shows the profile that was resolved, and the script
    // shows that PhoneHelper reports its notch.
    o.device = "redmi-note-8";
    EXPECT_EQ(Player::Run(o), 0);
    EXPECT_TRUE(log_.Contains("salvo run: device redmi-note-8: 1080 x 2340, notch 84"));
    EXPECT_TRUE(log_.Contains("notch true"));
}

struct BadRunCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; whatever they break
    // must be reached through the options or the package folder.
    void (*change)(Player::Options&, const testing_support::TempDir& package);
    // A fragment of the expected message, matched anywhere in an error line.
    const char* error;
};

class HostPlayerBadRunTest : public HostPlayerTest, public ::testing::WithParamInterface<BadRunCase> {};

TEST_P(HostPlayerBadRunTest, FailsWithOneClearLine) {
    Player::Options o = Options();
    // SetUp has already written a working package, so the one change made here is the only reason
    // for the run to fail.
    GetParam().change(o, package_);
    EXPECT_EQ(Player::Run(o), 1);
    EXPECT_TRUE(ErrorContains(GetParam().error)) << GetParam().error;
    // Holds for each case, whether the run stops on its options or only when the start scene fails
    // to load.
    EXPECT_EQ(engine::Engine::stats().liveObjects, 0);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores. A missing start scene and an unreadable one are separate cases because their
// messages differ.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostPlayerBadRunTest,
    ::testing::Values(
        BadRunCase{"BrokenTouches",
                   [](Player::Options& o, const auto& p) {
                       // Well-formed JSON with an array where a number belongs, so the failure
                       // comes from the touch data and not from JSON syntax.
                       p.Write("touches.json", R"([{"time": 0.1, "phase": "down", "x": [1]}])");
                       o.touches = (p / "touches.json").string();
                   },
                   "cannot play the touches"},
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
