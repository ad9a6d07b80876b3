/*
 * Drives the simulated ad network through its public SDK interface and checks the events it
 * raises, the thread they come on and the lines it leaves in the SDK log. Each scenario changes
 * the current PlatformSettings, starts a load or a show, and waits for the events, since they
 * arrive from another thread. RewardedRecorder turns those events into short strings behind a
 * mutex, so a test can compare a whole sequence at once.
 */
#include <mutex>
#include <thread>

#include "platform/ad_mediation.h"
#include "core/app_settings.h"
#include "platform_fixture.h"

using namespace platform_test;

namespace {

// Collects the rewarded events an ad network raises, with the thread each came on.
class RewardedRecorder {
public:
    // Subscribes this object by pointer, so it must stay at one address and be destroyed while the
    // SDK still exists.
    explicit RewardedRecorder(AdMediationSdk& sdk) : sdk_(sdk) {
        auto& e = sdk.Rewarded;
        // The order of this list is fixed: the destructor passes each token to its own event by
        // index, from 0 for loaded to 6 for hidden.
        tokens_ = {e.OnAdLoaded.Subscribe([this](auto& u, auto&) { Add("loaded " + u); }),
                   e.OnAdLoadFailed.Subscribe([this](auto& u, auto& err) {
                       Add("loadFailed " + u + " " + std::to_string(err.code));
                   }),
                   e.OnAdDisplayed.Subscribe([this](auto& u, auto&) { Add("displayed " + u); }),
                   e.OnAdDisplayFailed.Subscribe([this](auto& u, auto&, auto&) { Add("displayFailed " + u); }),
                   e.OnAdRevenuePaid.Subscribe([this](auto& u, auto& info) {
                       // std::to_string writes six decimals, so 0.0125 becomes "0.012500" and the
                       // first six characters give "0.0125".
                       Add("revenue " + u + " " + std::to_string(info.revenue).substr(0, 6));
                   }),
                   e.OnAdReceivedReward.Subscribe([this](auto& u, auto&, auto&) { Add("reward " + u); }),
                   e.OnAdHidden.Subscribe([this](auto& u, auto&) { Add("hidden " + u); })};
    }
    ~RewardedRecorder() {
        auto& e = sdk_.Rewarded;
        e.OnAdLoaded.Unsubscribe(tokens_[0]);
        e.OnAdLoadFailed.Unsubscribe(tokens_[1]);
        e.OnAdDisplayed.Unsubscribe(tokens_[2]);
        e.OnAdDisplayFailed.Unsubscribe(tokens_[3]);
        e.OnAdRevenuePaid.Unsubscribe(tokens_[4]);
        e.OnAdReceivedReward.Unsubscribe(tokens_[5]);
        e.OnAdHidden.Unsubscribe(tokens_[6]);
    }

    std::vector<std::string> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Waits for at least count events. Each check copies the list under the lock and releases it,
    // so the network thread can add events between checks.
    bool WaitFor(size_t count) const {
        return PumpUntil([&] { return Events().size() >= count; });
    }
    bool AllOffMainThread() const {
        std::lock_guard lock(mutex_);
        for (auto id : threads_) if (id == main_) return false;
        // With no events there is no evidence about threads, so the answer is false rather than
        // true.
        return !threads_.empty();
    }

private:
    void Add(std::string e) {
        std::lock_guard lock(mutex_);
        // Both lists grow under the same lock, so the event and the thread at one index belong
        // together.
        events_.push_back(std::move(e));
        threads_.push_back(std::this_thread::get_id());
    }

    AdMediationSdk& sdk_;
    std::vector<uint64_t> tokens_;
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::vector<std::thread::id> threads_;
    // Taken when the recorder is built, so it must be built on the test's main thread.
    std::thread::id main_ = std::this_thread::get_id();
};

}  // namespace

class SimulatedAdNetworkTest : public PlatformTest {};

TEST_F(SimulatedAdNetworkTest, ServesRewardedAdsByTheRulesOnItsOwnThread) {
    struct Case {
        bool grantReward;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {true, {"loaded u1", "displayed u1", "revenue u1 0.0125", "reward u1", "hidden u1"}},
        {false, {"loaded u1", "displayed u1", "revenue u1 0.0125", "hidden u1"}},
    };
    for (const auto& c : cases) {
        // The recorder of the previous case was destroyed at the end of its loop pass, so it
        // unsubscribed before this reset.
        PlatformServices::Reset();
        PlatformSettings::Current().rewarded.grantReward = c.grantReward;
        auto& sdk = SdkServices::AdMediation();
        RewardedRecorder recorder(sdk);
        sdk.LoadRewardedAd("u1");
        // The load completes on another thread; asking for readiness before its event would race
        // with it.
        ASSERT_TRUE(recorder.WaitFor(1));
        EXPECT_TRUE(sdk.IsRewardedAdReady("u1"));
        EXPECT_FALSE(sdk.IsRewardedAdReady("other"));
        sdk.ShowRewardedAd("u1", "", "");
        ASSERT_TRUE(recorder.WaitFor(c.events.size()));
        EXPECT_EQ(c.events, recorder.Events());
        EXPECT_TRUE(recorder.AllOffMainThread());
        EXPECT_FALSE(sdk.IsRewardedAdReady("u1")) << "a shown ad is used up";
    }
}

TEST_F(SimulatedAdNetworkTest, NoFillFailsTheLoadAndShowingNothingFailsTheDisplay) {
    PlatformSettings::Current().rewarded.fill = false;
    PlatformSettings::Current().rewarded.noFillErrorCode = 204;
    auto& sdk = SdkServices::AdMediation();
    RewardedRecorder recorder(sdk);
    sdk.LoadRewardedAd("u2");
    // Waiting for the failed load before showing keeps the order of the two recorded events fixed.
    ASSERT_TRUE(recorder.WaitFor(1));
    sdk.ShowRewardedAd("u2", "", "");
    ASSERT_TRUE(recorder.WaitFor(2));
    EXPECT_EQ((std::vector<std::string>{"loadFailed u2 204", "displayFailed u2"}), recorder.Events());
}

TEST_F(SimulatedAdNetworkTest, RecordsCallsAndEventsButNeverTheKey) {
    const std::string key = PlatformSettings::Current().adSdkKey;
    auto& sdk = SdkServices::AdMediation();
    sdk.SetSdkKey(key);
    // Set after the SDK was fetched, yet the next call returns it, so variables are read at the
    // time of the call. A missing name gives the caller's default.
    PlatformSettings::Current().remoteVariables["hard_mode"] = "on";
    EXPECT_EQ("on", sdk.GetRemoteVariable("hard_mode", "off"));
    EXPECT_EQ("off", sdk.GetRemoteVariable("missing", "off"));
    RewardedRecorder recorder(sdk);
    sdk.LoadRewardedAd("u3");
    // The loaded event is one of the expected log lines, so the load has to finish before the log
    // is read.
    ASSERT_TRUE(recorder.WaitFor(1));
    std::string log = testing_support::ReadFile(SdkEventLog::Path());
    EXPECT_EQ(std::string::npos, log.find(key));
    // The key can still be recognised in the log by its fingerprint.
    EXPECT_NE(std::string::npos, log.find(AppSettings::Fingerprint(key)));
    EXPECT_EQ((std::vector<std::string>{
                  "SetSdkKey {\"key\":\"" + AppSettings::Fingerprint(key) + "\"}",
                  R"(GetRemoteVariable {"key":"hard_mode","value":"on"})",
                  R"(GetRemoteVariable {"key":"missing","value":"off"})",
                  R"(LoadRewardedAd {"adUnitId":"u3"})",
                  R"(OnRewardedAdLoaded {"adUnitId":"u3"})",
              }),
              SdkCalls("ads"));
}

TEST_F(SimulatedAdNetworkTest, DroppingTheNetworkStopsPendingEvents) {
    // At 60 seconds the load is certain to be still pending when the services are reset.
    PlatformSettings::Current().rewarded.loadDelayMs = 60000;
    auto& sdk = SdkServices::AdMediation();
    int raised = 0;
    sdk.Rewarded.OnAdLoaded.Subscribe([&](auto&, auto&) { ++raised; });
    sdk.LoadRewardedAd("late");
    PlatformServices::Reset();  // must not wait a minute nor raise into a dead subscriber
    EXPECT_EQ(0, raised);
}
