/*
 * Ties the ad-mediation SDK's interstitial events to the base class handlers and forwards loading,
 * readiness and showing to the SDK. Start subscribes and makes the first load; an SDK answer then
 * runs a handler, which posts the script callback to the main thread. Nothing here loads again
 * after a show or a failure, so a further ad needs another LoadAd call. OnDestroy ends the
 * subscriptions.
 */
#include "platform/interstitial_ad_max.h"

#include "platform/ad_mediation.h"
#include "platform/sdk_services.h"
#include "util/log.h"

// Subscribes before the first load: the SDK may answer a load at once, on its own thread.
void InterstitialAdMax::Start() {
    auto sdk = SdkServices::SharedAdMediation();
    auto& events = sdk->Interstitial;
    using Info = const AdMediationSdk::AdInfo&;
    using Error = const AdMediationSdk::ErrorInfo&;
    // Each entry is a function that undoes one subscription; OnDestroy runs them.
    unsubscribe_ = {
        SubscribeWhileAlive(sdk, events.OnAdLoaded,
                            [this](const std::string& unit, Info) {
                                util::LogVerbose("InterstitialAdMax OnInterstitialLoadedEvent {0}", unit);
                                handleAdReady();
                            }),
        SubscribeWhileAlive(sdk, events.OnAdLoadFailed,
                            [this](const std::string& unit, Error error) {
                                util::LogVerbose("InterstitialAdMax OnInterstitialLoadedEvent {0} {1}", unit,
                                                 error.code);
                                handleAdLoadedFailed();
                            }),
        SubscribeWhileAlive(sdk, events.OnAdDisplayed,
                            [this](const std::string& unit, Info) {
                                util::LogVerbose("InterstitialAdMax OnInterstitialDisplayedEvent {0}", unit);
                                handleAdShowSuccess();
                            }),
        SubscribeWhileAlive(sdk, events.OnAdDisplayFailed,
                            [this](const std::string& unit, Error error, Info) {
                                util::LogVerbose("InterstitialAdMax OnInterstitialAdFailedToDisplayEvent {0} {1}", unit,
                                                 error.code);
                                handleAdShowFailed();
                            }),
        SubscribeWhileAlive(sdk, events.OnAdClicked,
                            [](const std::string& unit, Info) {
                                // A click is only logged, as the base class has no callback for
                                // it.
                                util::LogVerbose("InterstitialAdMax OnInterstitialClickedEvent {0}", unit);
                            }),
        SubscribeWhileAlive(sdk, events.OnAdHidden,
                            [this](const std::string& unit, Info) {
                                util::LogVerbose("InterstitialAdMax OnInterstitialHiddenEvent {0}", unit);
                                handleAdClosed();
                            }),
    };
    // This Start replaces the base one without calling it, so the first load has to be made here.
    LoadAd();
}

void InterstitialAdMax::OnDestroy() {
    // Most of the subscribed functions capture this, so they must be undone before the component
    // goes away. Clearing the list makes a repeated call do nothing.
    for (auto& undo : unsubscribe_) undo();
    unsubscribe_.clear();
}

// The ad unit is read at each call, so it must be set before Start makes the first load.
void InterstitialAdMax::LoadAd() { SdkServices::AdMediation().LoadInterstitial(adUnitId); }

bool InterstitialAdMax::IsLoaded() {
    const bool ready = SdkServices::AdMediation().IsInterstitialReady(adUnitId);
    util::LogVerbose("InterstitialAdMax isLoaded: {0}", ready);
    return ready;
}

void InterstitialAdMax::Show(const std::string& placement) {
    util::LogVerbose("InterstitialAdMax.Show {0}", placement);
    // An ad that is not ready ends the call with log lines only: the SDK is not asked, so no show
    // callback, not even the failure one, follows from it.
    if (!IsLoaded()) {
        util::LogVerbose("InterstitialAdMax.Show: the interstitial is not ready");
        return;
    }
    util::LogVerbose("InterstitialAdMax.Show: showing the interstitial");
    SdkServices::AdMediation().ShowInterstitial(adUnitId, "");
}
