#pragma once
// InterstitialAd bound to the ad-mediation SDK's interstitials for one ad unit.
#include <functional>
#include <vector>

#include "platform/interstitial_ad.h"

class InterstitialAdMax final : public InterstitialAd {
public:
    void Start() override;
    void OnDestroy() override;

    void LoadAd() override;
    bool IsLoaded() override;
    void Show(const std::string& placement) override;

private:
    std::vector<std::function<void()>> unsubscribe_;
};
