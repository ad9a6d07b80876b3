/*
 * Hands out the SDK objects kept in PlatformServices' state and fills an empty slot on first
 * request. The getters go through Get, which calls the given desktop factory only when the slot is
 * empty; the setters overwrite the slot directly. Nothing is cached here: every call looks the
 * state up again, so a replaced or reset slot is noticed at the next call.
 */
#include "platform/sdk_services.h"

#include "platform/ad_mediation.h"
#include "platform/analytics.h"
#include "platform/android_bridge.h"
#include "platform/android_vibrator.h"
#include "platform/attribution.h"
#include "platform/crash_reporting.h"
#include "platform/gallery_saver.h"
#include "platform/games_services.h"
#include "platform/local_notifications.h"
#include "platform/platform_services.h"
#include "platform/social.h"

namespace {

PlatformState::Sdks& All() { return PlatformServices::State().sdks; }

// Works on the slot by reference, so the object it makes stays there for later calls. Passing the
// factory instead of an object means no desktop version is built when another one is installed.
template <class Slot, class Make>
auto& Get(Slot& slot, Make make) {
    if (!slot) slot = make();
    return *slot;
}

}  // namespace

CrashReportingSdk& SdkServices::CrashReporting() { return Get(All().crash, MakeDesktopCrashReporting); }
AnalyticsSdk& SdkServices::Analytics() { return Get(All().analytics, MakeDesktopAnalytics); }
AdMediationSdk& SdkServices::AdMediation() { return Get(All().ads, MakeDesktopAdMediation); }
// Calls AdMediation first for its side effect: it fills an empty slot, so the pointer copied
// afterwards has an object to share.
std::shared_ptr<AdMediationSdk> SdkServices::SharedAdMediation() {
    AdMediation();
    return All().ads;
}
SocialSdk& SdkServices::Social() { return Get(All().social, MakeDesktopSocial); }
AttributionSdk& SdkServices::Attribution() { return Get(All().attribution, MakeDesktopAttribution); }
GamesServicesSdk& SdkServices::GamesServices() { return Get(All().games, MakeDesktopGamesServices); }
LocalNotifications& SdkServices::Notifications() { return Get(All().notifications, MakeDesktopLocalNotifications); }
AndroidBridge& SdkServices::Bridge() { return Get(All().bridge, MakeDesktopAndroidBridge); }
AndroidApplicationObject& SdkServices::AndroidApplication() { return Get(All().app, MakeDesktopAndroidApplication); }
AndroidVibrator& SdkServices::Vibrator() { return Get(All().vibrator, MakeDesktopAndroidVibrator); }
GallerySaver& SdkServices::Gallery() { return Get(All().gallery, MakeDesktopGallerySaver); }

// Installing before the first getter call means the desktop version is never made. Installing null
// empties the slot, and the next getter call makes the desktop version again. Fetch the SDK anew
// after a setter instead of keeping an earlier reference.
void SdkServices::SetCrashReporting(std::unique_ptr<CrashReportingSdk> sdk) { All().crash = std::move(sdk); }
void SdkServices::SetAnalytics(std::unique_ptr<AnalyticsSdk> sdk) { All().analytics = std::move(sdk); }
// The slot shares ownership, so a holder of SharedAdMediation's pointer keeps the previous object
// alive after this replaces it.
void SdkServices::SetAdMediation(std::unique_ptr<AdMediationSdk> sdk) { All().ads = std::move(sdk); }
void SdkServices::SetSocial(std::unique_ptr<SocialSdk> sdk) { All().social = std::move(sdk); }
void SdkServices::SetAttribution(std::unique_ptr<AttributionSdk> sdk) { All().attribution = std::move(sdk); }
void SdkServices::SetGamesServices(std::unique_ptr<GamesServicesSdk> sdk) { All().games = std::move(sdk); }
void SdkServices::SetNotifications(std::unique_ptr<LocalNotifications> s) { All().notifications = std::move(s); }
void SdkServices::SetBridge(std::unique_ptr<AndroidBridge> bridge) { All().bridge = std::move(bridge); }
void SdkServices::SetAndroidApplication(std::unique_ptr<AndroidApplicationObject> app) { All().app = std::move(app); }
void SdkServices::SetVibrator(std::unique_ptr<AndroidVibrator> v) { All().vibrator = std::move(v); }
void SdkServices::SetGallery(std::unique_ptr<GallerySaver> gallery) { All().gallery = std::move(gallery); }
