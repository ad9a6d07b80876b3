#pragma once
// The outside SDKs and the Android bridge in use. Each is created on first use
// as its desktop stand-in unless a build or a test installed another one; they
// live in PlatformServices' state and go with its Reset. Main thread only.
#include <memory>

class AdMediationSdk;
class AnalyticsSdk;
class AndroidApplicationObject;
class AndroidBridge;
class AttributionSdk;
class AndroidVibrator;
class GallerySaver;
class CrashReportingSdk;
class GamesServicesSdk;
class LocalNotifications;
class SocialSdk;

class SdkServices final {
public:
    static CrashReportingSdk& CrashReporting();
    static AnalyticsSdk& Analytics();
    static AdMediationSdk& AdMediation();
    // The same, shared: subscribers keep a weak handle so they never unsubscribe from a dropped SDK.
    static std::shared_ptr<AdMediationSdk> SharedAdMediation();
    static SocialSdk& Social();
    static AttributionSdk& Attribution();
    static GamesServicesSdk& GamesServices();
    static LocalNotifications& Notifications();
    static AndroidBridge& Bridge();
    static AndroidApplicationObject& AndroidApplication();
    static AndroidVibrator& Vibrator();
    static GallerySaver& Gallery();

    static void SetCrashReporting(std::unique_ptr<CrashReportingSdk> sdk);
    static void SetAnalytics(std::unique_ptr<AnalyticsSdk> sdk);
    static void SetAdMediation(std::unique_ptr<AdMediationSdk> sdk);
    static void SetSocial(std::unique_ptr<SocialSdk> sdk);
    static void SetAttribution(std::unique_ptr<AttributionSdk> sdk);
    static void SetGamesServices(std::unique_ptr<GamesServicesSdk> sdk);
    static void SetNotifications(std::unique_ptr<LocalNotifications> service);
    static void SetBridge(std::unique_ptr<AndroidBridge> bridge);
    static void SetAndroidApplication(std::unique_ptr<AndroidApplicationObject> app);
    static void SetVibrator(std::unique_ptr<AndroidVibrator> vibrator);
    static void SetGallery(std::unique_ptr<GallerySaver> gallery);
};
