#include <thread>

#include "core/callback_help.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "platform/ad_mediation.h"
#include "platform/interstitial_ad_max.h"
#include "platform/reward_ad_max.h"
#include "platform_fixture.h"

using namespace platform_test;

class AdsTest : public PlatformTest {
protected:
    template <class Ad>
    Ad* AddAd(const std::string& unit) {
        auto go = engine::GameObject::Create("ads");
        auto* ad = go->AddComponent<Ad>();
        ad->adUnitId = unit;
        Frame();  // Start subscribes to the SDK
        return ad;
    }

    std::thread::id main_ = std::this_thread::get_id();
};

TEST_F(AdsTest, RewardedAdClosesWithTheRewardOutcomeOnTheMainThread) {
    struct Case {
        bool grantReward;
        bool earned;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        PlatformSettings::Current().rewarded.grantReward = c.grantReward;
        auto* ad = AddAd<RewardAdMax>("reward-unit");
        std::vector<std::string> calls;
        bool offMain = false;
        auto note = [&](std::string what) {
            offMain = offMain || std::this_thread::get_id() != main_;
            calls.push_back(std::move(what));
        };
        ad->onAdLoaded = [&] { note("loaded"); };
        ad->onAdShow = [&] { note("show"); };
        ad->onAdRevenuePaid = [&](double revenue) { note("revenue " + std::to_string(revenue).substr(0, 6)); };
        ad->onAdClose = [&](bool earned) { note(earned ? "close true" : "close false"); };

        ad->Create();
        ASSERT_TRUE(PumpUntil([&] { return !calls.empty(); }, Frame));
        EXPECT_TRUE(ad->IsLoaded());
        ad->Show();
        ASSERT_TRUE(PumpUntil([&] { return calls.size() >= 4; }, Frame));
        EXPECT_EQ((std::vector<std::string>{"loaded", "show", "revenue 0.0125",
                                            c.earned ? "close true" : "close false"}),
                  calls);
        EXPECT_FALSE(offMain);
        engine::Destroy(ad->gameObject());
        Frame();
    }
    // The revenue went to the attribution SDK as an ad-revenue record, once per shown ad.
    int records = 0;
    for (auto& call : SdkCalls("attribution"))
        if (call.rfind("TrackAdRevenue", 0) == 0) {
            ++records;
            EXPECT_NE(std::string::npos, call.find(R"("source":"applovin_max_sdk","revenue":0.0125,"currency":"USD")"));
        }
    EXPECT_EQ(2, records);
}

TEST_F(AdsTest, IsLoadedWaitsForTheLoadOfThisCycle) {
    auto* ad = AddAd<RewardAdMax>("unit");
    int loads = 0;
    ad->onAdLoaded = [&] { ++loads; };
    ad->Create();
    ASSERT_TRUE(PumpUntil([&] { return loads == 1; }, Frame));
    PlatformSettings::Current().rewarded.loadDelayMs = 60000;  // the next load stays pending
    ad->Create();
    EXPECT_TRUE(SdkServices::AdMediation().IsRewardedAdReady("unit")) << "the SDK still holds the old ad";
    EXPECT_FALSE(ad->IsLoaded());
}

TEST_F(AdsTest, FailedRewardedLoadReportsTheCodeAndTheAdUnit) {
    PlatformSettings::Current().rewarded.fill = false;
    PlatformSettings::Current().rewarded.noFillErrorCode = 204;
    auto* ad = AddAd<RewardAdMax>("unit-7");
    std::string failure;
    ad->onAdFailedToLoad = [&](int code, const std::string& message) { failure = std::to_string(code) + " " + message; };
    ad->Create();
    ASSERT_TRUE(PumpUntil([&] { return !failure.empty(); }, Frame));
    EXPECT_EQ("204 unit-7", failure);
    ad->Show();  // not loaded: only logs
    EXPECT_EQ(0, log_.Count("ShowRewardedAd"));
    EXPECT_TRUE(SdkCalls("ads").back().find("ShowRewardedAd") == std::string::npos);
}

TEST_F(AdsTest, QueuedCallbackRunsWhatTheFieldHoldsWhenItRuns) {
    auto* ad = AddAd<RewardAdMax>("unit");
    std::string got;
    ad->onAdLoaded = [&] { got = "first"; };
    ad->Create();
    ASSERT_TRUE(PumpUntil([] { return SdkCalls("ads").back().rfind("OnRewardedAdLoaded", 0) == 0; }));
    ad->onAdLoaded = [&] { got = "second"; };  // replaced while the event is queued
    CallbackHelp::DoAction();
    EXPECT_EQ("second", got);
}

TEST_F(AdsTest, DestroyedAdGetsNoQueuedCallback) {
    auto* ad = AddAd<RewardAdMax>("unit");
    bool called = false;
    ad->onAdLoaded = [&] { called = true; };
    ad->Create();
    ASSERT_TRUE(PumpUntil([] { return SdkCalls("ads").back().rfind("OnRewardedAdLoaded", 0) == 0; }));
    engine::DestroyImmediate(ad->gameObject());
    CallbackHelp::DoAction();
    EXPECT_FALSE(called);
    EXPECT_TRUE(log_.Contains("RewardAdMax OnDestroy"));
}

TEST_F(AdsTest, InterstitialLoadsWhenStartedAndShowsWhenReady) {
    auto* ad = AddAd<InterstitialAdMax>("inter");
    std::vector<std::string> calls;
    ad->onAdReady = [&] { calls.push_back("ready"); };
    ad->onAdLoadShowSuccess = [&] { calls.push_back("shown"); };
    ad->onAdClose = [&] { calls.push_back("close"); };
    ad->onAdOpen = [&] { calls.push_back("open"); };
    ASSERT_TRUE(PumpUntil([&] { return calls.size() == 1; }, Frame));
    ad->Show("level_end");
    ASSERT_TRUE(PumpUntil([&] { return calls.size() == 3; }, Frame));
    EXPECT_EQ((std::vector<std::string>{"ready", "shown", "close"}), calls);
    EXPECT_TRUE(log_.Contains("InterstitialAdMax.Show level_end"));
    EXPECT_TRUE(log_.Contains("InterstitialAdMax isLoaded: True"));
    ad->Show("again");  // nothing reloads by itself
    EXPECT_TRUE(log_.Contains("InterstitialAdMax isLoaded: False"));
    EXPECT_TRUE(log_.Contains("not ready"));
}

TEST_F(AdsTest, InterstitialWithoutFillReportsTheFailedLoad) {
    PlatformSettings::Current().interstitial.fill = false;
    auto* ad = AddAd<InterstitialAdMax>("inter");
    bool failed = false;
    ad->onAdLoadFailed = [&] { failed = true; };
    ASSERT_TRUE(PumpUntil([&] { return failed; }, Frame));
    EXPECT_TRUE(log_.Contains("InterstitialAdMax OnInterstitialLoadedEvent inter 204"));
}

TEST_F(AdsTest, ScenesPlaceAdsWithTheirAdUnits) {
    auto* scene = engine::SceneManager::LoadSceneFromText("shop", R"({"name": "shop", "objects": [
        {"name": "Ads", "components": [
            {"type": "RewardAdMax", "fields": {"adUnitId": "shop-reward"}},
            {"type": "InterstitialAdMax", "fields": {"adUnitId": "shop-inter"}}]}]})");
    ASSERT_NE(nullptr, scene);
    auto* go = engine::GameObject::Find("Ads");
    ASSERT_NE(nullptr, go);
    EXPECT_EQ("shop-reward", go->GetComponent<RewardAdMax>()->adUnitId);
    EXPECT_EQ("shop-inter", go->GetComponent<InterstitialAdMax>()->adUnitId);
    Frame();  // the interstitial loads when it starts
    ASSERT_TRUE(PumpUntil([] { return SdkServices::AdMediation().IsInterstitialReady("shop-inter"); }));
}
