#pragma once
// An interstitial ad for scripts, independent of the ad SDK: holds the script
// callbacks and turns SDK events (from any thread) into callbacks run on the
// main thread. InterstitialAdMax binds it to the ad-mediation SDK.
#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/ref.h"

class InterstitialAd : public engine::Component {
public:
    std::string adUnitId;
    std::function<void()> onAdReady;
    std::function<void()> onAdLoadFailed;
    std::function<void()> onAdLoadShowSuccess;
    std::function<void()> onAdLoadShowFailed;
    std::function<void()> onAdOpen;
    std::function<void()> onAdClose;

    void Awake() override;
    // The first load starts with the component.
    void Start() override;

    virtual void LoadAd();
    virtual bool IsLoaded() { return false; }
    virtual void Show(const std::string& placement);

protected:
    // Event handlers of the SDK bindings; any thread. Each queues its callback
    // for the main thread; the queued call runs whatever the field holds then.
    void handleAdReady();
    void handleAdLoadedFailed();
    void handleAdShowSuccess();
    void handleAdShowFailed();
    void handleAdOpened();
    void handleAdClosed();

private:
    void Post(std::function<void()> InterstitialAd::*callback);

    engine::Ref<InterstitialAd> self_;
};
