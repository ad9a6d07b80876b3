#pragma once
// A rewarded-video ad for scripts, independent of the ad SDK: holds the script
// callbacks and turns SDK events (from any thread) into callbacks run on the
// main thread. RewardAdMax binds it to the ad-mediation SDK.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/ref.h"

class RewardAd : public engine::Component {
public:
    std::string adUnitId;
    std::function<void()> onAdLoaded;
    std::function<void(int32_t code, const std::string& message)> onAdFailedToLoad;
    std::function<void()> onAdShow;
    std::function<void()> onAdFailedToShow;
    std::function<void()> onAdComplete;
    std::function<void(bool earned)> onAdClose;

    void Awake() override;

    // Starts a new cycle: drops the old ad, forgets its load and reward, loads.
    void Create();
    virtual void DoLoad();
    virtual void disposeAds() {}
    virtual bool IsLoaded() { return false; }
    virtual void Show();

    bool adLoaded() const { return adLoaded_; }
    bool earnedReward() const { return earnedReward_; }

protected:
    // Event handlers of the SDK bindings; any thread. Each queues its callback
    // for the main thread; the queued call runs whatever the field holds then.
    void handleAdLoaded();
    void handleAdFailedToLoad(int32_t code, const std::string& message);
    void handleAdShow();
    void handleAdFailedToShow();
    void handleAdComplete();
    void handleAdClose();
    void handleEarnedReward(bool verify);

    // Runs `call` on the main thread while this component still exists.
    void PostToMain(std::function<void(RewardAd&)> call);

    std::atomic<bool> adLoaded_{false};
    std::atomic<bool> earnedReward_{false};

private:
    engine::Ref<RewardAd> self_;
};
