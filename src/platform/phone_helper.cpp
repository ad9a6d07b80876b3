/*
 * Passes device and system requests to the native bridge on Android; elsewhere they end in a
 * constant, an engine call or no action. A few answers take another route on either platform: the
 * Wi-Fi test reads the engine's reachability, and the storage permission is a flag in the platform
 * settings, which a request may change. The functions keep no state of their own, so what they
 * return follows the bridge, the engine and the settings in force at the time of the call.
 */
#include "platform/phone_helper.h"

#include "core/game_host.h"
#include "core/prefs_helper.h"
#include "engine/application.h"
#include "engine/data_asset.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "platform/android_bridge.h"
#include "platform/platform_settings.h"
#include "platform/sdk_event_log.h"
#include "platform/sdk_services.h"
#include "util/log.h"

namespace {

constexpr const char* kFallback = "editor";

// Looked up on each call and not kept, because PlatformServices::Reset destroys the bridge
// together with the state that owns it.
AndroidBridge& Bridge() { return SdkServices::Bridge(); }


}  // namespace

bool PhoneHelper::IsAndroid() { return engine::Application::Platform() == engine::RuntimePlatform::Android; }

std::string PhoneHelper::DeviceUDID() { return DeviceUDID("minigame"); }

std::string PhoneHelper::DeviceUDID(const std::string& channel) {
    if (IsAndroid()) return Bridge().getDeviceId(channel);
    // The channel plays no part off Android: different channels get the same engine identifier.
    return engine::SystemInfo::deviceUniqueIdentifier();
}

std::string PhoneHelper::IDFA(const std::string&) { return IsAndroid() ? "todo android" : kFallback; }
std::string PhoneHelper::MacAddress() { return IsAndroid() ? Bridge().getMacAddress() : kFallback; }
std::string PhoneHelper::AndroidID() { return IsAndroid() ? Bridge().getAndroidId() : kFallback; }
std::string PhoneHelper::Language() { return IsAndroid() ? Bridge().getLanguage() : kFallback; }
std::string PhoneHelper::Country() { return IsAndroid() ? Bridge().getCountry() : "CN"; }
std::string PhoneHelper::MUID() { return IsAndroid() ? Bridge().getImei() : kFallback; }
std::string PhoneHelper::GetUriScheme() { return IsAndroid() ? Bridge().getUriScheme() : std::string(); }

bool PhoneHelper::IsPlayWithWifi() {
    return engine::Application::InternetReachability() == engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

void PhoneHelper::CopyToSystem(const std::string& text) {
    if (IsAndroid()) Bridge().copyTextToClipboard(text);
}

bool PhoneHelper::HasReadWritePermission() { return PlatformSettings::Current().storagePermissionGranted; }

void PhoneHelper::RequestReadWritePermission() {
    auto& s = PlatformSettings::Current();
    // A permission already granted ends the call before the log, so only requests still needed are
    // recorded; a refused one is recorded again on the next request.
    if (s.storagePermissionGranted) return;
    SdkEventLog::Append("permissions", "RequestUserPermission", {{"permission", kStoragePermission}});
    // The setting decides the outcome at once, so HasReadWritePermission already gives the new
    // answer when this returns.
    s.storagePermissionGranted = s.grantPermissionOnRequest;
}

bool PhoneHelper::ShouldShowRequestReadWritePermissionRationale() {
    return IsAndroid() && Bridge().shouldShowRequestPermissionRationale(kStoragePermission);
}

void PhoneHelper::OpenSelfSettings() {
    if (IsAndroid()) Bridge().openSelfSettings();
}

bool PhoneHelper::HasNotch() { return IsAndroid() && Bridge().hasNotch(); }

int32_t PhoneHelper::GetNotchHeight() {
    if (!IsAndroid()) return 0;
    const int32_t pixels = Bridge().getNotchHeight();
    const int32_t screenHeight = engine::Screen::height();
    if (screenHeight == 0) return 0;
    // Multiplies before dividing to keep integer precision: 90 px on a 2400 px screen with a UI
    // height of 1200 gives 90 * 1200 / 2400 = 45, while 90 / 2400 first would give 0.
    return pixels * static_cast<int32_t>(GameHost::UIResolution().y) / screenHeight;
}

// The data asset "localization" (localization.asset) is there when the expansion file
// is: a text lookup would miss the ".asset" file. Its class lives in a floor above;
// its asset type is known by name once the boot texts were named or loaded.
bool PhoneHelper::IsExistObb() {
    if (!IsAndroid()) return false;
    auto asset = engine::Resources::Load("localization", engine::AssetType::Of<engine::DataAsset>());
    const engine::AssetType* wanted = engine::AssetType::Find("TextLocalizationObject");
    // While the type name is still unknown, whatever asset loaded counts as present; once it is
    // known, an asset of another type does not.
    return asset && (!wanted || wanted->Accepts(asset.get()));
}

void PhoneHelper::StartDownloadObb() {
    if (IsAndroid()) Bridge().startDownloadObb();
}
void PhoneHelper::ContinueDownloadObb() {
    if (IsAndroid()) Bridge().onObbContinueDownload();
}
void PhoneHelper::ResumeDownloadObbOnCell() {
    if (IsAndroid()) Bridge().onObbResumeDownloadOnCell();
}
void PhoneHelper::RestartApplication() {
    if (IsAndroid()) Bridge().restartApplication();
}

void PhoneHelper::ForceQuit() {
    if (!IsAndroid()) {
        engine::Application::Quit();
        return;
    }
    PrefsHelper::Save();  // the process ends inside the bridge call
    Bridge().forceQuit();
}

bool PhoneHelper::IsGooglePlayServicesAvailable() {
    return IsAndroid() && PlatformSettings::Current().playServicesAvailable;
}

// The third argument is accepted but not passed on to the bridge.
void PhoneHelper::InitUMP(const std::string& receiver, const std::string& callback, const std::string&) {
    if (IsAndroid()) Bridge().initUMPReceiver(receiver, callback);
}
void PhoneHelper::ShowUMP() {
    if (IsAndroid()) Bridge().showUMP();
}
void PhoneHelper::ResetUMP() {
    if (IsAndroid()) Bridge().resetUMP();
}

void PhoneHelper::MakeCrash() {
    if (IsAndroid()) SdkServices::AndroidApplication().makeCrash();
    util::LogVerbose("........PhoneHelper.MakeCrash......");
}
