#pragma once
// The ad-mediation SDK as the game uses it: rewarded ads, interstitials, remote
// A/B variables. Like the real SDK, it may raise its events on any thread.
#include <memory>
#include <string>

#include "platform/sdk_event.h"

class AdMediationSdk {
public:
    struct AdInfo {
        std::string adUnitId;
        std::string networkName;
        std::string placement;
        double revenue = 0;  // US dollars
    };
    struct ErrorInfo {
        int code = 0;
        std::string message;
    };
    struct Reward {
        std::string label;
        int amount = 0;
    };
    using Unit = const std::string&;

    struct RewardedEvents {
        SdkEvent<Unit, const AdInfo&> OnAdLoaded;
        SdkEvent<Unit, const ErrorInfo&> OnAdLoadFailed;
        SdkEvent<Unit, const AdInfo&> OnAdDisplayed;
        SdkEvent<Unit, const ErrorInfo&, const AdInfo&> OnAdDisplayFailed;
        SdkEvent<Unit, const AdInfo&> OnAdClicked;
        SdkEvent<Unit, const AdInfo&> OnAdRevenuePaid;
        SdkEvent<Unit, const AdInfo&> OnAdHidden;
        SdkEvent<Unit, const Reward&, const AdInfo&> OnAdReceivedReward;
    };
    struct InterstitialEvents {
        SdkEvent<Unit, const AdInfo&> OnAdLoaded;
        SdkEvent<Unit, const ErrorInfo&> OnAdLoadFailed;
        SdkEvent<Unit, const AdInfo&> OnAdDisplayed;
        SdkEvent<Unit, const ErrorInfo&, const AdInfo&> OnAdDisplayFailed;
        SdkEvent<Unit, const AdInfo&> OnAdClicked;
        SdkEvent<Unit, const AdInfo&> OnAdHidden;
    };

    virtual ~AdMediationSdk() = default;

    SdkEvent<> OnSdkInitialized;
    RewardedEvents Rewarded;
    InterstitialEvents Interstitial;

    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void InitializeSdk() = 0;
    // The remote variable `key` as text, `defaultValue` when there is none.
    virtual std::string GetRemoteVariable(const std::string& key, const std::string& defaultValue) = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId, const std::string& placement,
                                const std::string& customData) = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) = 0;
    virtual void ShowInterstitial(const std::string& adUnitId, const std::string& placement) = 0;
};

// A simulated ad network that answers by the rules of the settings
// (PlatformSettings::rewarded / interstitial, read when a call is made) and
// raises every event on its own worker thread. Records calls and events in
// the SDK event log.
std::unique_ptr<AdMediationSdk> MakeDesktopAdMediation();
