#include "platform/game_sdk.h"

#include "core/callback_help.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "platform/social.h"
#include "core/app_settings.h"
#include "platform_fixture.h"

using namespace platform_test;

class GameSDKTest : public PlatformTest {
protected:
    // A failed ASSERT leaves this helper, not the calling test, which then runs on against an SDK
    // that is not ready.
    static void InitAndWaitForAnalytics() {
        GameSDK::Init(nullptr);
        ASSERT_TRUE(PumpUntil([] { return GameSDK::IsAnalyticsReady(); }));
    }
};

TEST_F(GameSDKTest, FirebaseTrackSendsNothingUntilAnalyticsIsReady) {
    GameSDK::FirebaseTrack("early", R"({"level":5,"mode":"hard"})");
    EXPECT_TRUE(SdkCalls("analytics").empty());
    EXPECT_FALSE(log_.Contains("FirebaseTrack"));

    InitAndWaitForAnalytics();
    GameSDK::FirebaseTrack("level_up", R"({"level":5,"mode":"hard","ok":true,"ratio":1.5})");
    GameSDK::FirebaseTrack("opened");
    GameSDK::FirebaseTrack("listed", R"([1,2])");
    GameSDK::FirebaseTrack("broken", R"({"level":)");
    // This is the whole analytics history, so the missing "early" shows that an event tracked too
    // soon is dropped, not queued. The number 5 arrives as 5.0 and true as the text "True". An
    // array or broken JSON still sends the event, with an empty parameters object, while a call
    // without JSON sends no parameters key.
    EXPECT_EQ((std::vector<std::string>{
                  "CheckAndFixDependenciesAsync {}",
                  R"(DependencyStatus {"status":0})",
                  R"(SetAnalyticsCollectionEnabled {"enabled":true})",
                  R"(LogEvent {"name":"level_up","parameters":{"level":5.0,"mode":"hard","ok":"True","ratio":1.5}})",
                  R"(LogEvent {"name":"opened"})",
                  R"(LogEvent {"name":"listed","parameters":{}})",
                  R"(LogEvent {"name":"broken","parameters":{}})",
              }),
              SdkCalls("analytics"));
    EXPECT_TRUE(log_.Contains(R"(FirebaseTrack level_up {"level":5,"mode":"hard","ok":true,"ratio":1.5})"));
    EXPECT_TRUE(log_.Contains("FirebaseTrack opened"));
}

TEST_F(GameSDKTest, FailedDependencyCheckLeavesAnalyticsOff) {
    PlatformSettings::Current().analyticsDependencyStatus = 3;
    GameSDK::Init(nullptr);
    // Readiness will not come in this case, so the wait is for the one error that ends the check.
    ASSERT_TRUE(PumpUntil([&] { return log_.Errors().size() == 1; }));
    EXPECT_TRUE(log_.Contains("analytics dependencies not available: 3"));
    GameSDK::FirebaseTrack("never");
    EXPECT_FALSE(GameSDK::IsAnalyticsReady());
    for (auto& call : SdkCalls("analytics")) EXPECT_EQ(std::string::npos, call.find("never"));
}

TEST_F(GameSDKTest, AdjustTrackWritesNothingBeforeInitAdjust) {
    GameSDK::AdjustTrack("abc123");
    GameSDK::AdjustTrack("abc123", R"({"a":1})");
    GameSDK::AdjustPurchaseTrack("t-1", "USD", 0.99f);
    EXPECT_TRUE(SdkCalls("attribution").empty());
    EXPECT_FALSE(log_.Contains("AdjustTrack"));
    EXPECT_FALSE(log_.Contains("AdjustPurchaseTrack"));

    GameSDK::InitAdjust();
    EXPECT_TRUE(GameSDK::adjustInited());
    EXPECT_NE(nullptr, engine::GameObject::Find("Adjust"));
    GameSDK::AdjustTrack("abc123", R"({"n":5,"x":1.5,"b":false,"s":"txt"})");
    GameSDK::AdjustTrack("def456", "[1]");
    GameSDK::AdjustPurchaseTrack("t-1", "USD", 0.99f);
    auto& s = PlatformSettings::Current();
    // The three calls made before InitAdjust have no record here, so they were dropped. Partner
    // parameters are sent as texts: 5 becomes "5" and false becomes "False"; an array gives an
    // empty object. Tokens from the settings appear as fingerprints. The price 0.99f is written as
    // 0.99, not as its widened double value 0.9900000095.
    EXPECT_EQ((std::vector<std::string>{
                  R"(AttachTo {"object":"Adjust"})",
                  "Start {\"appToken\":\"" + AppSettings::Fingerprint(s.attributionAppToken) +
                      R"(","environment":"production","logLevel":1,"sendInBackground":true})",
                  R"(TrackEvent {"eventToken":"abc123","partnerParameters":{"n":"5","x":"1.5","b":"False","s":"txt"}})",
                  R"(TrackEvent {"eventToken":"def456","partnerParameters":{}})",
                  "TrackEvent {\"eventToken\":\"" + AppSettings::Fingerprint(s.attributionRevenueEventToken) +
                      R"(","partnerParameters":{},"revenue":0.99,"currency":"USD","transactionId":"t-1"})",
              }),
              SdkCalls("attribution"));
    EXPECT_TRUE(log_.Contains(R"(AdjustTrack abc123 {"n":5,"x":1.5,"b":false,"s":"txt"})"));
    EXPECT_TRUE(log_.Contains("AdjustPurchaseTrack t-1 USD 0.99"));
}

TEST_F(GameSDKTest, NullParameterIsReportedAndLeftOut) {
    GameSDK::InitAdjust();
    GameSDK::AdjustTrack("abc123", R"({"a":null,"b":2})");
    EXPECT_EQ(R"(TrackEvent {"eventToken":"abc123","partnerParameters":{"b":"2"}})", SdkCalls("attribution").back());
    EXPECT_EQ(1u, log_.Errors().size());
}

TEST_F(GameSDKTest, InitStartsEachServiceOnceInOrderWithoutSecretsInTheLogs) {
    GameSDK::Init(nullptr);
    GameSDK::Init(nullptr);
    ASSERT_TRUE(PumpUntil([] { return GameSDK::IsAnalyticsReady(); }));
    // Filters the shared event log down to the start calls, since the services write other records
    // too. If the second Init started anything again, a name would show up twice.
    std::vector<std::string> order;
    for (auto& c : ReadSdkEvents())
        if (c.call == "Init" || c.call == "CheckAndFixDependenciesAsync" || c.call == "InitializeSdk" ||
            c.call == "ActivateApp" || c.call == "initUMPReceiver")
            order.push_back(c.sdk + "." + c.call);
    EXPECT_EQ((std::vector<std::string>{"crash.Init", "analytics.CheckAndFixDependenciesAsync", "ads.InitializeSdk",
                                        "social.Init", "social.ActivateApp", "bridge.initUMPReceiver"}),
              order);
    EXPECT_EQ(R"(SetUserId {"userId":"Brassfinch"})", SdkCalls("ads")[1]);
    EXPECT_NE(nullptr, engine::GameObject::Find("UMPSDK"));
    auto& s = PlatformSettings::Current();
    std::string everything = testing_support::ReadFile(SdkEventLog::Path());
    for (auto& line : log_.All()) everything += line + "\n";
    for (const auto& secret : {s.crashReportingAppId, s.adSdkKey, s.attributionAppToken})
        EXPECT_EQ(std::string::npos, everything.find(secret)) << secret;
}

TEST_F(GameSDKTest, AbConfigComesFromTheAdSdkRemoteVariables) {
    // No Init comes before the lookup. A key without a remote value returns the caller's default,
    // and the log line shows that default as the result.
    PlatformSettings::Current().remoteVariables["shop_layout"] = "B";
    EXPECT_EQ("B", GameSDK::GetAbConfig("shop_layout", "A"));
    EXPECT_EQ("A", GameSDK::GetAbConfig("other", "A"));
    EXPECT_TRUE(log_.Contains("GetAbConfig shop_layout:B"));
    EXPECT_TRUE(log_.Contains("GetAbConfig other:A"));
}

namespace {

// A social SDK that starts later and covers the game with its own screens on request.
class SlowSocial final : public SocialSdk {
public:
    bool IsInitialized() override { return initialized; }
    // Stores both callbacks without calling them, so the test decides when a start is reported and
    // when the game is hidden.
    void Init(std::function<void()> onInit, std::function<void(bool)> onHideGame) override {
        this->onInit = std::move(onInit);
        this->onHideGame = std::move(onHideGame);
    }
    void ActivateApp() override { ++activations; }

    // Set by the test apart from onInit, so that a start can be reported while IsInitialized still
    // answers false.
    bool initialized = false;
    int activations = 0;
    std::function<void()> onInit;
    std::function<void(bool)> onHideGame;
};

}  // namespace

TEST_F(GameSDKTest, SocialSdkActivatesOnceStartedAndItsScreensPauseTheGame) {
    auto owned = std::make_unique<SlowSocial>();
    // Taken before ownership moves to SdkServices; the object keeps its address, so the reference
    // holds as long as that SDK stays installed.
    SlowSocial& social = *owned;
    SdkServices::SetSocial(std::move(owned));
    GameSDK::Init(nullptr);
    // Init must hand over both callbacks before it returns; calling an empty std::function below
    // would throw.
    ASSERT_TRUE(social.onInit && social.onHideGame);
    social.onInit();  // reported, but not initialised: a failed start
    EXPECT_EQ(0, social.activations);
    EXPECT_TRUE(log_.Contains("Failed to Initialize the social SDK"));
    social.initialized = true;
    social.onInit();
    EXPECT_EQ(1, social.activations);
    // The argument tells whether the game is shown: false freezes time at scale 0, true brings it
    // back to 1.
    social.onHideGame(false);
    EXPECT_EQ(0.0f, engine::Time::timeScale());
    social.onHideGame(true);
    EXPECT_EQ(1.0f, engine::Time::timeScale());
}
