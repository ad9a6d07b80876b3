/*
 * Queues ad events as script callbacks and supplies loading and showing that only write to the
 * log. Awake stores the handle that Post captures, so it must run before the first event arrives.
 * The handlers differ only in the callback field they pass to Post.
 */
#include "platform/interstitial_ad.h"

#include "core/callback_help.h"
#include "util/log.h"

void InterstitialAd::Awake() { self_ = engine::Ref<InterstitialAd>(this); }

void InterstitialAd::Start() { LoadAd(); }

void InterstitialAd::LoadAd() { util::LogVerbose("InterstitialAd.LoadAd"); }

void InterstitialAd::Show(const std::string& placement) { util::LogVerbose("InterstitialAd.Show {0}", placement); }

void InterstitialAd::Post(std::function<void()> InterstitialAd::*callback) {
    // Captures the handle instead of this, because the component may be destroyed before the main
    // thread gets here; then, or when the field is empty, nothing runs.
    CallbackHelp::CallOnMainThread([self = self_, callback] {
        if (auto* ad = self.get(); ad && ad->*callback) (ad->*callback)();
    });
}

void InterstitialAd::handleAdReady() { Post(&InterstitialAd::onAdReady); }
void InterstitialAd::handleAdLoadedFailed() { Post(&InterstitialAd::onAdLoadFailed); }
void InterstitialAd::handleAdShowSuccess() { Post(&InterstitialAd::onAdLoadShowSuccess); }
void InterstitialAd::handleAdShowFailed() { Post(&InterstitialAd::onAdLoadShowFailed); }
void InterstitialAd::handleAdOpened() { Post(&InterstitialAd::onAdOpen); }
void InterstitialAd::handleAdClosed() { Post(&InterstitialAd::onAdClose); }
