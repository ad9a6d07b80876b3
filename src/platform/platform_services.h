#pragma once
// Everything the SDK services keep between calls, in one object: the SDK
// instances, what the start sequence did, what scripts handed in, the last QR
// images and the deployment settings in force. The services' static API reads
// and writes the object of the root in force (engine/services.h), so a fresh
// root (a test) starts from nothing without knowing which service holds what;
// PlatformServices::Reset replaces it at once, for a player whose SDK threads
// must end before its scene goes. Main thread only, except where noted.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "engine/ref.h"
#include "lua/lua_ref.h"
#include "platform/analytics.h"
#include "platform/platform_settings.h"

class AdMediationSdk;
class AndroidApplicationObject;
class AndroidBridge;
class AndroidVibrator;
class AttributionSdk;
class CrashReportingSdk;
class GallerySaver;
class GamesServicesSdk;
class LocalNotifications;
class SocialSdk;

namespace engine {
class GameObject;
class Texture2D;
}  // namespace engine

struct PlatformState {
    // The outside SDKs and the Android bridge in use (SdkServices); null until first use.
    struct Sdks {
        std::unique_ptr<CrashReportingSdk> crash;
        std::unique_ptr<AnalyticsSdk> analytics;
        std::shared_ptr<AdMediationSdk> ads;
        std::unique_ptr<SocialSdk> social;
        std::unique_ptr<AttributionSdk> attribution;
        std::unique_ptr<GamesServicesSdk> games;
        std::unique_ptr<LocalNotifications> notifications;
        std::unique_ptr<AndroidBridge> bridge;
        std::unique_ptr<AndroidApplicationObject> app;
        std::unique_ptr<AndroidVibrator> vibrator;
        std::unique_ptr<GallerySaver> gallery;
    };

    // What GameSDK's start sequence did.
    struct GameSdk {
        bool hasInited = false;
        bool adjustInited = false;
        // Set from the analytics SDK's worker thread once its dependencies are available.
        std::atomic<std::shared_ptr<AnalyticsSdk::App>> firebaseApp;
        engine::Ref<engine::GameObject> attributionObject;  // carries the attribution SDK
    };

    // The sign-in services (the scripts' tables are the run's: sdk_account.cpp).
    struct Accounts {
        bool googlePlayActive = false;  // the games-services SDK in use was set up
    };

    // The consent dialog's callbacks (UMPSDK), kept after use.
    struct Consent {
        std::function<void()> onSuccess;
        std::function<void()> onFail;
    };

    // The last images ZXingQRCodeTool::CreateQRCode made.
    struct QrImages {
        std::shared_ptr<engine::Texture2D> encoded;
        std::shared_ptr<engine::Texture2D> result;
    };

    PlatformState();
    PlatformState(const PlatformState&) = delete;
    PlatformState& operator=(const PlatformState&) = delete;
    // Ends the SDKs' worker threads before anything they report into goes.
    ~PlatformState();

    Sdks sdks;
    GameSdk gameSdk;
    Accounts accounts;
    Consent consent;
    QrImages qr;
    std::optional<PlatformSettings> settings;  // read from AppSettings on first use
};

class PlatformServices final {
public:
    // The state of the root in force; made on first use.
    static PlatformState& State();
    // Replaces the state with a fresh one: the SDK instances (their worker threads
    // end first), the start flags, the scripts' tables and callbacks, the QR images
    // and the settings. The host calls it when the game's run ends; tests between cases.
    static void Reset();
};
