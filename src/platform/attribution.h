#pragma once
// The attribution SDK as the game uses it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class GameObject;
}

class AttributionSdk {
public:
    enum class Environment : int32_t { Sandbox = 0, Production = 1 };
    enum class LogLevel : int32_t { Verbose = 1, Debug = 2, Info = 3, Warn = 4, Error = 5, Assert = 6, Suppress = 7 };

    struct Config {
        std::string appToken;
        Environment environment = Environment::Production;
        LogLevel logLevel = LogLevel::Info;
        bool allowSuppressLogLevel = false;
        std::function<void(const std::string&)> logDelegate;
        bool sendInBackground = false;
    };
    struct Event {
        std::string eventToken;
        std::vector<std::pair<std::string, std::string>> partnerParameters;
        std::optional<double> revenue;
        std::string currency;
        std::string transactionId;
    };
    struct AdRevenue {
        std::string source;
        double revenue = 0;
        std::string currency;
        std::string network;
        std::string adUnit;
        std::string placement;
    };
    // The SDK's source identifier for revenue reported by the ad-mediation SDK.
    static constexpr const char* kAdRevenueSourceMediation = "applovin_max_sdk";
    // The name the SDK's scene object must carry for its callbacks.
    static constexpr const char* kSceneObjectName = "Adjust";

    virtual ~AttributionSdk() = default;
    // Puts the SDK's component on `object` (named kSceneObjectName), which it needs for its callbacks.
    virtual void AttachTo(engine::GameObject* object) = 0;
    virtual void Start(const Config& config) = 0;
    virtual void TrackEvent(const Event& event) = 0;
    virtual void TrackAdRevenue(const AdRevenue& revenue) = 0;
};

// Records the calls in the SDK event log; the build's tokens (app token,
// revenue event token) appear there as fingerprints.
std::unique_ptr<AttributionSdk> MakeDesktopAttribution();
