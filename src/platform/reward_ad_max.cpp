/*
 * Connects a rewarded ad component to the mediation SDK. Awake subscribes to the SDK's events;
 * Create in the base class leads to DoLoad, and the answer comes back through those events into
 * the base's handle methods, which queue the script callbacks. OnDestroy has to undo the
 * subscriptions before the object goes away, since most handlers hold a raw `this`.
 */
#include "platform/reward_ad_max.h"

#include "core/callback_help.h"
#include "platform/ad_mediation.h"
#include "platform/attribution.h"
#include "platform/sdk_services.h"
#include "util/log.h"

// Subscribes as soon as the component exists: a script may call Create in the
// same frame, and the SDK may answer at once on its own thread.
void RewardAdMax::Awake() {
    // Comes before subscribing: it sets the reference PostToMain copies, and an event may arrive
    // as soon as its handler is in the list.
    RewardAd::Awake();
    util::LogVerbose("InitializeRewardedAds");
    // Held as a shared pointer because SubscribeWhileAlive keeps a weak one, which turns the undo
    // functions into no-ops after the SDK is gone.
    auto sdk = SdkServices::SharedAdMediation();
    auto& events = sdk->Rewarded;
    using Info = const AdMediationSdk::AdInfo&;
    using Error = const AdMediationSdk::ErrorInfo&;
    // The handlers run on the SDK's thread; they touch only atomics and the main-thread queue.
    unsubscribe_ = {
        SubscribeWhileAlive(sdk, events.OnAdLoaded,
                            [this](const std::string&, Info) {
                                util::LogVerbose("OnRewardedAdLoadedEvent");
                                handleAdLoaded();
                            }),
        SubscribeWhileAlive(sdk, events.OnAdLoadFailed,
                            [this](const std::string& unit, Error error) {
                                util::LogVerbose("OnRewardedAdLoadFailedEvent");
                                handleAdFailedToLoad(error.code, unit);
                            }),
        SubscribeWhileAlive(sdk, events.OnAdDisplayed,
                            [this](const std::string&, Info) {
                                util::LogVerbose("OnRewardedAdDisplayedEvent");
                                handleAdShow();
                            }),
        SubscribeWhileAlive(
            sdk, events.OnAdClicked,
            [](const std::string& unit, Info) { util::LogVerbose("OnRewardedAdClickedEvent adUnitId: {0}", unit); }),
        SubscribeWhileAlive(sdk, events.OnAdRevenuePaid,
                            [this](const std::string& unit, Info info) {
                                util::LogVerbose("OnRewardedAdRevenuePaidEvent");
                                // Stored at once on the SDK's thread, so lastRevenue may show the
                                // new amount before onAdRevenuePaid runs.
                                revenue_ = info.revenue;
                                AttributionSdk::AdRevenue record{AttributionSdk::kAdRevenueSourceMediation,
                                                                 info.revenue,
                                                                 "USD",
                                                                 info.networkName,
                                                                 unit,
                                                                 info.placement};
                                // Queued without PostToMain on purpose of lifetime: the record is
                                // captured by value and needs no component, so the revenue is
                                // still reported if this ad is destroyed before the main thread
                                // gets to it.
                                CallbackHelp::CallOnMainThread(
                                    [record] { SdkServices::Attribution().TrackAdRevenue(record); });
                                // Copied out because `info` is only a reference to the event's
                                // argument, while the queued call runs later.
                                const double revenue = info.revenue;
                                PostToMain([revenue](RewardAd& ad) {
                                    // The cast holds because the reference set in Awake points to
                                    // this same object, which is a RewardAdMax.
                                    auto& self = static_cast<RewardAdMax&>(ad);
                                    if (self.onAdRevenuePaid) self.onAdRevenuePaid(revenue);
                                });
                            }),
        SubscribeWhileAlive(sdk, events.OnAdHidden,
                            [this](const std::string&, Info) {
                                util::LogVerbose("OnRewardedAdHiddenEvent");
                                handleAdClose();
                            }),
        SubscribeWhileAlive(sdk, events.OnAdDisplayFailed,
                            [this](const std::string&, Error, Info) {
                                util::LogVerbose("OnRewardedAdFailedToDisplayEvent");
                                handleAdFailedToShow();
                            }),
        SubscribeWhileAlive(sdk, events.OnAdReceivedReward,
                            [this](const std::string&, const AdMediationSdk::Reward&, Info) {
                                util::LogVerbose("OnRewardedAdReceivedRewardEvent");
                                // No callback is queued here; the call queued by handleAdClose
                                // reads the flag. If the hidden event comes first and the reward
                                // arrives before the main thread runs that call, onAdClose still
                                // gets true.
                                earnedReward_ = true;
                            }),
    };
}

void RewardAdMax::OnDestroy() {
    Unsubscribe();
    util::LogVerbose("RewardAdMax OnDestroy");
}

void RewardAdMax::Unsubscribe() {
    // Once this loop ends no handler can be using `this`. Calls already queued for the main thread
    // are covered by the reference check in PostToMain.
    for (auto& undo : unsubscribe_) undo();  // waits for a handler running now
    // Makes a second call do nothing.
    unsubscribe_.clear();
}

void RewardAdMax::DoLoad() {
    util::LogVerbose("LoadRewardedAd");
    SdkServices::AdMediation().LoadRewardedAd(adUnitId);
}

// Holds no ad object to release, as the SDK is addressed by ad unit id.
void RewardAdMax::disposeAds() { util::LogVerbose("RewardAdMax.disposeAds"); }

bool RewardAdMax::IsLoaded() {
    // Both answers count: adLoaded_ stays true after an ad closes, until the next Create, while
    // the SDK's answer alone does not show that the load event of this cycle has arrived.
    const bool ready = SdkServices::AdMediation().IsRewardedAdReady(adUnitId);
    const bool loaded = adLoaded_;
    util::LogVerbose("RewardAdMax.IsLoaded ready {0} loaded {1}", ready, loaded);
    return ready && loaded;
}

void RewardAdMax::Show() {
    // An ad that is not loaded is skipped without any callback to the script; the log line below
    // is written either way.
    if (IsLoaded()) SdkServices::AdMediation().ShowRewardedAd(adUnitId, "", "");
    util::LogVerbose("RewardAdMax.Show");
}
