#pragma once
// RewardAd bound to the ad-mediation SDK's rewarded ads for one ad unit; its
// revenue is also reported to the attribution SDK.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/reward_ad.h"

class RewardAdMax final : public RewardAd {
public:
    std::function<void(double revenue)> onAdRevenuePaid;

    void Awake() override;
    void OnDestroy() override;

    void DoLoad() override;
    void disposeAds() override;
    bool IsLoaded() override;
    void Show() override;

    double lastRevenue() const { return revenue_; }

private:
    void Unsubscribe();

    std::atomic<double> revenue_{0};
    std::vector<std::function<void()>> unsubscribe_;
};
