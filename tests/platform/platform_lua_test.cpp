// The platform services as scripts use them.
#include <thread>

#include "core/callback_help.h"
#include "engine/game_object.h"
#include "platform/games_services.h"
#include "platform/platform_services.h"
#include "platform/reward_ad_max.h"
#include "platform/sdk_account.h"
#include "platform_fixture.h"
#include "lua/lua_env.h"

using namespace platform_test;

class PlatformLuaTest : public PlatformTest {
protected:
    // Disposes the environment while the services and the scene still exist, since tests leave
    // links both ways: the global "ad" holds a component, and UMPSDK holds script functions. The
    // base teardown then clears the rest.
    void TearDown() override {
        env_.Dispose();
        PlatformTest::TearDown();
    }

    lua::LuaEnv env_;
};

TEST_F(PlatformLuaTest, ScriptGetsOnAdCloseWithTheRewardOutcomeOnTheMainThread) {
    // Running the sample script returns its module table, which becomes a global so that later
    // chunks can reach it.
    auto round = env_.DoString<lua::LuaTable>(
        testing_support::ReadFile(std::filesystem::path(SALVO_SOURCE_DIR) / "sample/project/Assets/Code/Lua/demo/rewarded_ad.lua"),
        "rewarded_ad");
    ASSERT_TRUE(round.ok) << round.error;
    env_.SetGlobal("rewarded_ad", round.value);
    const auto main = std::this_thread::get_id();
    env_.SetGlobal("OnMainThread", std::function<bool()>([main] { return std::this_thread::get_id() == main; }));
    auto go = engine::GameObject::Create("ads");
    env_.SetGlobal("ad", go->AddComponent<RewardAdMax>());
    ASSERT_TRUE(env_.DoString(R"(
        results = {}
        function play()
            rewarded_ad.Play(ad, "reward-unit", function(earned)
                results[#results + 1] = { earned = earned, main = OnMainThread() }
            end)
        end)").ok);

    for (bool grant : {true, false}) {
        // The outcome is chosen before the ad is played; one component serves both rounds, so
        // playing again after a close is covered too.
        PlatformSettings::Current().rewarded.grantReward = grant;
        ASSERT_TRUE(env_.DoString("play()").ok);
        const size_t n = grant ? 1 : 2;
        // Frame has to be the step here: the close event reaches the script through the
        // main-thread queue, and without DoAction the wait would run out after 20 seconds. The
        // list holds n entries after this round, 1 and then 2.
        ASSERT_TRUE(PumpUntil([&] { return env_.DoString<int64_t>("return #results").value == int64_t(n); }, Frame));
        EXPECT_EQ(grant, env_.DoString<bool>("return results[#results].earned").value);
        EXPECT_TRUE(env_.DoString<bool>("return results[#results].main").value);
    }
    // The simulated network raised its events on its own thread, the script saw them on the main one.
    EXPECT_EQ(1, log_.Count("[rewarded_ad] closed, earned true"));
    EXPECT_EQ(1, log_.Count("[rewarded_ad] closed, earned false"));
}

TEST_F(PlatformLuaTest, GoogleSignInReportsToTheRegisteredTable) {
    struct Case {
        bool playServices;
        int32_t status;
        const char* expected;
    };
    // The last row has status 0 like the first and still fails, so missing Play Services outweigh
    // the sign-in status. A failed login passes no uid, which leaves just "false".
    const Case cases[] = {
        {true, 0, "true desktop-player desktop-id-token"},
        {true, static_cast<int32_t>(GamesServicesSdk::SignInStatus::Canceled), "false"},
        {false, 0, "false"},
    };
    for (const auto& c : cases) {
        // Reset also puts the settings back to their defaults, so they must be changed after it.
        // The Lua environment lives on across the rounds.
        PlatformServices::Reset();  // a fresh games-services SDK, not yet set up
        PlatformSettings::Current().playServicesAvailable = c.playServices;
        PlatformSettings::Current().signInStatus = c.status;
        // The chunk returns right after SocialLogin with no frame run, so the callback must come
        // within that call. The assert checks that the registered table is passed as self.
        auto r = env_.DoString<std::string>(R"(
            local account = { got = "" }
            function account.on_google_login_callback(self, ok, uid, token)
                assert(self == account)
                self.got = tostring(ok) .. (uid and (" " .. uid .. " " .. token) or "")
            end
            SDKAccount.Init(account)
            SDKAccount.SocialLogin(SDKAccount.SocialType.Google, false)
            return account.got)");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(c.expected, r.value) << c.playServices << " " << c.status;
    }
    EXPECT_TRUE(log_.Contains("GooglePlay login end. Success"));
    EXPECT_TRUE(log_.Contains("GooglePlay login end. Canceled"));
    EXPECT_TRUE(log_.Contains("GooglePlay login end. Play Services Unavailable"));
}

TEST_F(PlatformLuaTest, OtherSignInKindsOnlyLogAndATableWithoutTheCallbackIsFine) {
    auto r = env_.DoString(R"(
        SDKAccount.Init({})
        SDKAccount.SocialLogin(SDKAccount.SocialType.Facebook, true)
        SDKAccount.SocialLogin(SDKAccount.SocialType.Google, false)
        assert(SDKAccount.IsVisitor() == false))");
    ASSERT_TRUE(r.ok) << r.error;
    // Enumeration values print by name in log lines, not as numbers.
    EXPECT_TRUE(log_.Contains("SDKAccount.SocialLogin Facebook True"));
    EXPECT_TRUE(log_.Contains("SDKAccount.SocialLogin Google False"));
    // The Google request reaches the games SDK even though the table has no listener.
    EXPECT_TRUE(SdkCalls("games").size() >= 1);
}

TEST_F(PlatformLuaTest, ScriptsTrackAndMakeQrCodes) {
    auto path = (data_ / "invite.png").string();
    env_.SetGlobal("png", path);
    // Tracking before InitAdjust must not raise a script error. The returned text joins the
    // default "A", as no shop variable is set, the texture size and the default country US.
    auto r = env_.DoString<std::string>(R"(
        GameSDK.AdjustTrack("before")
        GameSDK.InitAdjust()
        GameSDK.AdjustTrack("abc123", '{"level":3}')
        local tex = ZXingQRCodeTool.CreateQRCode("https://play.example/invite", 240, 240)
        assert(ZXingQRCodeTool.SaveToPath(tex, png))
        return GameSDK.GetAbConfig("shop", "A") .. " " .. tex.width .. "x" .. tex.height .. " " .. PhoneHelper.Country())");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ("A 240x240 US", r.value);
    auto calls = SdkCalls("attribution");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(R"(TrackEvent {"eventToken":"abc123","partnerParameters":{"level":"3"}})", calls.back());
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(PlatformLuaTest, ScriptsShowTheConsentFormAndHearTheAnswer) {
    PlatformSettings::Current().consentResult = "onConsentFormLoadFailure";
    // The variable answer is not local, so the later chunks can read it.
    auto r = env_.DoString(R"(
        answer = "none"
        local ump = UMPSDK.Instance
        ump:Init()
        ump:Show(function() answer = "ok" end, function() answer = "failed" end))");
    ASSERT_TRUE(r.ok) << r.error;
    // Show has returned, but the answer still waits in the main-thread queue.
    EXPECT_EQ("none", env_.DoString<std::string>("return answer").value);
    CallbackHelp::DoAction();  // the native side answers on the main thread
    EXPECT_EQ("failed", env_.DoString<std::string>("return answer").value);
}

// The consent dialog through the singleton manager, by its class table.
TEST_F(PlatformLuaTest, SingletonsByClassTable) {
    // The class table stands for the type. The first GetMono creates the object, the second call
    // and Instance give the same one, and a class that is no singleton gives nil and a log line
    // without stopping the script.
    auto r = env_.DoString<bool>(R"(
        local before = SingletonMng.Contains(UMPSDK)
        local a = SingletonMng.GetMono(UMPSDK)
        local b = SingletonMng.GetMono(UMPSDK)
        return not before and a ~= nil and a == b and SingletonMng.Contains(UMPSDK) and a == UMPSDK.Instance
            and SingletonMng.GetMono(GLog) == nil)");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.value);
    EXPECT_TRUE(log_.Contains("[SingletonMng] GLog is no singleton type"));
}

// What scripts read and write as plain fields lives in the services' state: the
// fields follow it, and a reset of the state shows through them.
TEST_F(PlatformLuaTest, ScriptFieldsReadAndWriteTheServicesState) {
    // hasInited is written as a bare flag, without Init running, while adjustInited changes
    // through InitAdjust; the C++ getters below must see both.
    auto r = env_.DoString<std::string>(R"(
        local before = tostring(GameSDK.hasInited) .. tostring(GameSDK.adjustInited)
        GameSDK.hasInited = true
        GameSDK.InitAdjust()
        heard = ""
        UMPSDK.onSuccess = function() heard = heard .. "ok " end
        UMPSDK.onFail = function() heard = heard .. "failed " end
        local tex = ZXingQRCodeTool.CreateQRCode("room 42")
        assert(ZXingQRCodeTool.tex_Result == tex and ZXingQRCodeTool.tex_Encoded.width == 256)
        return before)");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "falsefalse");
    EXPECT_TRUE(GameSDK::hasInited());
    EXPECT_TRUE(GameSDK::adjustInited());
    // The handlers are static, so Callback on this separate object reaches the functions the
    // script set. They run within the call: heard is read without DoAction.
    UMPSDK ump;
    ump.Callback(R"({"cmd":"onConsentFormDismissed"})");
    ump.Callback(R"({"cmd":"onConsentFormLoadFailure"})");
    EXPECT_EQ(env_.DoString<std::string>("return heard").value, "ok failed ");

    // The same script environment reads the fields again, so a value cached on the Lua side would
    // show up here.
    PlatformServices::Reset();
    auto after = env_.DoString<std::string>(R"(
        return tostring(GameSDK.hasInited) .. tostring(GameSDK.adjustInited) .. tostring(UMPSDK.onSuccess) ..
               tostring(ZXingQRCodeTool.tex_Result))");
    ASSERT_TRUE(after.ok) << after.error;
    EXPECT_EQ(after.value, "falsefalsenilnil");
}
