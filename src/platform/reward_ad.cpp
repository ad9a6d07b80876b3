/*
 * Turns ad events into script callbacks on the main thread. Create resets the state and calls the
 * virtual DoLoad; events then reach the handle methods, which update state at once where needed
 * and queue the callback through PostToMain. Awake must come first, because it sets the reference
 * that queued calls check.
 */
#include "platform/reward_ad.h"

#include "core/callback_help.h"
#include "util/log.h"

void RewardAd::Awake() { self_ = engine::Ref<RewardAd>(this); }

void RewardAd::Create() {
    util::LogVerbose("RewardAd Create");
    disposeAds();
    // Cleared before DoLoad, since an answer may arrive on another thread before DoLoad returns
    // and its flag must not be overwritten.
    adLoaded_ = false;
    earnedReward_ = false;
    DoLoad();
}

void RewardAd::DoLoad() { util::LogVerbose("RewardAd.DoLoad"); }

void RewardAd::Show() { util::LogVerbose("RewardAd.Show"); }

void RewardAd::PostToMain(std::function<void(RewardAd&)> call) {
    // Captures the reference instead of `this`, so a call still queued when the component goes
    // away is dropped.
    CallbackHelp::CallOnMainThread([self = self_, call = std::move(call)] {
        if (auto* ad = self.get()) call(*ad);
    });
}

void RewardAd::handleAdLoaded() {
    adLoaded_ = true;
    PostToMain([](RewardAd& ad) {
        if (ad.onAdLoaded) ad.onAdLoaded();
    });
}

void RewardAd::handleAdFailedToLoad(int32_t code, const std::string& message) {
    disposeAds();
    PostToMain([code, message](RewardAd& ad) {
        if (ad.onAdFailedToLoad) ad.onAdFailedToLoad(code, message);
    });
}

void RewardAd::handleAdShow() {
    PostToMain([](RewardAd& ad) {
        if (ad.onAdShow) ad.onAdShow();
    });
}

void RewardAd::handleAdFailedToShow() {
    disposeAds();
    PostToMain([](RewardAd& ad) {
        if (ad.onAdFailedToShow) ad.onAdFailedToShow();
    });
}

void RewardAd::handleAdComplete() {
    PostToMain([](RewardAd& ad) {
        if (ad.onAdComplete) ad.onAdComplete();
    });
}

void RewardAd::handleAdClose() {
    disposeAds();
    PostToMain([](RewardAd& ad) {
        if (ad.onAdClose) ad.onAdClose(ad.earnedReward_);  // read now: a reward may arrive after the close event
    });
}

void RewardAd::handleEarnedReward(bool) { earnedReward_ = true; }
