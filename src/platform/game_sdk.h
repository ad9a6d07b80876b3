#pragma once
// Starts the outside services the game reports to and offers scripts a small set
// of tracking calls. Every tracking call does nothing until its service is ready,
// so scripts may call them at any time. Main thread, except where noted.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/analytics.h"

namespace engine {
class GameObject;
}

class GameSDK final {
public:
    enum class TarselAnalyticsTrackType : int32_t {
        LevelStart = 0,
        LevelComplete = 1,
        LevelRestart = 2,
        LevelFail = 3,
        LevelAbandoned = 4,
        AdClick = 10,
        AdShow = 11,
        AdSuccess = 12,
        AdFail = 13,
    };

    // The user id the ad-mediation SDK gets at start.
    static constexpr const char* kProductTitle = "Brassfinch";

    // Scripts read and write these as GameSDK.hasInited and GameSDK.adjustInited;
    // they live in PlatformServices' state.
    static bool& hasInited();
    static bool& adjustInited();

    // Starts crash reporting, analytics, ad mediation, the social SDK and the consent
    // flow, in that order; later calls return at once. `host` is not used.
    static void Init(engine::GameObject* host);
    // Starts the attribution SDK (again, when called again).
    static void InitAdjust();

    static void SetUserId(const std::string& uid);
    static void AdjustTrack(const std::string& eventToken);
    // Partner parameters from the JSON object `jsonParam`; other JSON sends none.
    static void AdjustTrack(const std::string& eventToken, const std::string& jsonParam);
    static void AdjustPurchaseTrack(const std::string& transId, const std::string& currency, float amount);
    static void FirebaseTrack(const std::string& eventName);
    // Parameters from the JSON object `jsonParam`: numbers numeric, the rest as text.
    static void FirebaseTrack(const std::string& eventName, const std::string& jsonParam);
    static std::string GetAbConfig(const std::string& key, const std::string& defaultValue);
    static void ShowInterstitialAd(const std::string& adid);
    static void TarselAnalyticsTrack(int32_t trackType, const std::string& data);
    static void TarselAnalyticsInAppPurchase(const std::string& currency, int32_t amount, const std::string& itemType,
                                             const std::string& itemId, const std::string& cartType);

    static bool IsAnalyticsReady();
};
