// Script view of the platform services: SDK start-up and tracking, ads,
// accounts, device services, notifications and QR codes.
#include <string>

#include "core/lua/async_handle.h"
#include "core/singleton_mng.h"
#include "core/singleton_types.h"
#include "engine/component.h"
#include "engine/texture.h"
#include "lua/lua_class.h"
#include "platform/game_sdk.h"
#include "platform/ghelper_image.h"
#include "platform/interstitial_ad.h"
#include "platform/interstitial_ad_max.h"
#include "platform/notification_helper.h"
#include "platform/phone_helper.h"
#include "platform/reward_ad.h"
#include "platform/reward_ad_max.h"
#include "platform/sdk_account.h"
#include "platform/ump_sdk.h"
#include "platform/zxing_qr_code_tool.h"
#include "util/ghelper.h"

namespace {

using Str = const std::string&;

// Overloaded functions need the static_cast, since a bare &GameSDK::AdjustTrack would not say
// which one is meant. The cast must match the C++ signature exactly, so changing a parameter type
// there breaks the build here. Both forms go under one script name with their own parameter text.
void RegisterGameSDK() {
    using T = GameSDK::TarselAnalyticsTrackType;
    // The setters of the two flags assign through the reference the C++ accessor returns, so a
    // script changes the same flag that C++ callers read. Init is wrapped in a lambda because its
    // one argument is not offered to scripts: they call it bare and it receives nullptr. The enum
    // pairs are written by hand, so a new track type stays out of reach of scripts until it is
    // added to the list.
    lua::Class<GameSDK>("GameSDK")
        .StaticProperty(
            "hasInited", [] { return GameSDK::hasInited(); }, [](bool v) { GameSDK::hasInited() = v; })
        .StaticProperty(
            "adjustInited", [] { return GameSDK::adjustInited(); }, [](bool v) { GameSDK::adjustInited() = v; })
        .Static("Init", [] { GameSDK::Init(nullptr); })
        .Static("InitAdjust", &GameSDK::InitAdjust)
        .Static("SetUserId", &GameSDK::SetUserId, "uid")
        .Static("AdjustTrack", static_cast<void (*)(Str)>(&GameSDK::AdjustTrack), "eventToken")
        .Static("AdjustTrack", static_cast<void (*)(Str, Str)>(&GameSDK::AdjustTrack), "eventToken, jsonParam")
        .Static("AdjustPurchaseTrack", &GameSDK::AdjustPurchaseTrack, "transId, currency, amount")
        .Static("FirebaseTrack", static_cast<void (*)(Str)>(&GameSDK::FirebaseTrack), "eventName")
        .Static("FirebaseTrack", static_cast<void (*)(Str, Str)>(&GameSDK::FirebaseTrack), "eventName, jsonParam")
        .Static("GetAbConfig", &GameSDK::GetAbConfig, "key, defaultValue")
        .Static("ShowInterstitialAd", &GameSDK::ShowInterstitialAd, "adid")
        .Static("TarselAnalyticsTrack", &GameSDK::TarselAnalyticsTrack, "trackType, data")
        .Static("TarselAnalyticsInAppPurchase", &GameSDK::TarselAnalyticsInAppPurchase,
                "currency, amount, itemType, itemId, cartType")
        .Static("IsAnalyticsReady", &GameSDK::IsAnalyticsReady)
        .Enum<T>("TarselAnalyticsTrackType", {{"LevelStart", T::LevelStart},
                                              {"LevelComplete", T::LevelComplete},
                                              {"LevelRestart", T::LevelRestart},
                                              {"LevelFail", T::LevelFail},
                                              {"LevelAbandoned", T::LevelAbandoned},
                                              {"AdClick", T::AdClick},
                                              {"AdShow", T::AdShow},
                                              {"AdSuccess", T::AdSuccess},
                                              {"AdFail", T::AdFail}});
}

// Each parent class is registered before the class that names it in Base, so keep a new ad type
// below its parent.
void RegisterAds() {
    // The callbacks are plain fields bound by member pointer, so a script sets them on one ad
    // object and other ads are not affected. The names adLoaded_ and earnedReward_ differ from
    // their C++ getters by the trailing underscore, and they come with a getter only, so the ad
    // object stays the one to decide them.
    lua::Class<RewardAd>("RewardAd")
        .Base<engine::Component>()
        .Field("adUnitId", &RewardAd::adUnitId)
        .Field("onAdLoaded", &RewardAd::onAdLoaded)
        .Field("onAdFailedToLoad", &RewardAd::onAdFailedToLoad)
        .Field("onAdShow", &RewardAd::onAdShow)
        .Field("onAdFailedToShow", &RewardAd::onAdFailedToShow)
        .Field("onAdComplete", &RewardAd::onAdComplete)
        .Field("onAdClose", &RewardAd::onAdClose)
        .Property("adLoaded_", &RewardAd::adLoaded)
        .Property("earnedReward_", &RewardAd::earnedReward)
        .Method("Create", &RewardAd::Create)
        .Method("DoLoad", &RewardAd::DoLoad)
        .Method("disposeAds", &RewardAd::disposeAds)
        .Method("IsLoaded", &RewardAd::IsLoaded)
        .Method("Show", &RewardAd::Show);
    // Only the revenue callback is bound here; loading, showing and the other callbacks come from
    // the RewardAd table through Base.
    lua::Class<RewardAdMax>("RewardAdMax")
        .Base<RewardAd>()
        .Field("onAdRevenuePaid", &RewardAdMax::onAdRevenuePaid);

    // The script interface is not interchangeable with RewardAd's: loading is LoadAd and not
    // DoLoad, the loaded callback is onAdReady and not onAdLoaded, and Show takes a placement.
    // Code that handles both kinds of ad has to tell them apart.
    lua::Class<InterstitialAd>("InterstitialAd")
        .Base<engine::Component>()
        .Field("adUnitId", &InterstitialAd::adUnitId)
        .Field("onAdReady", &InterstitialAd::onAdReady)
        .Field("onAdLoadFailed", &InterstitialAd::onAdLoadFailed)
        .Field("onAdLoadShowSuccess", &InterstitialAd::onAdLoadShowSuccess)
        .Field("onAdLoadShowFailed", &InterstitialAd::onAdLoadShowFailed)
        .Field("onAdOpen", &InterstitialAd::onAdOpen)
        .Field("onAdClose", &InterstitialAd::onAdClose)
        .Method("LoadAd", &InterstitialAd::LoadAd)
        .Method("IsLoaded", &InterstitialAd::IsLoaded)
        .Method("Show", &InterstitialAd::Show, "placement");
    // Adds no members, but gives the concrete component its own script type. The same name is
    // registered in RegisterPlatformComponents, so scene descriptions and scripts call it alike.
    lua::Class<InterstitialAdMax>("InterstitialAdMax").Base<InterstitialAd>();
}

// Account services are bound as static functions without a constructor, so scripts call them on
// the table itself and have no account object to keep or release.
void RegisterAccounts() {
    using S = SDKAccount::SocialType;
    // The SocialType values are what a script passes as the type of SocialLogin and Logout. As
    // with the other enum here, each name is paired with its value by hand, so a new sign-in
    // service needs an entry in this list too.
    lua::Class<SDKAccount>("SDKAccount")
        .Static("Init", &SDKAccount::Init, "tbl")
        .Static("Clear", &SDKAccount::Clear)
        .Static("SocialLogin", &SDKAccount::SocialLogin, "type, force")
        .Static("Logout", &SDKAccount::Logout, "type")
        .Static("SwitchAccount", &SDKAccount::SwitchAccount)
        .Static("VisitAccountBind", &SDKAccount::VisitAccountBind)
        .Static("RealNameVerified", &SDKAccount::RealNameVerified)
        .Static("GetDeviceRealNameVerifiedInfo", &SDKAccount::GetDeviceRealNameVerifiedInfo)
        .Static("IsVisitor", &SDKAccount::IsVisitor)
        .Enum<S>("SocialType",
                 {{"Varnel", S::Varnel}, {"Facebook", S::Facebook}, {"Google", S::Google}, {"Apple", S::Apple}});
    // A separate table with its own Init and Clear: it is set up and cleared by its own calls,
    // apart from those of SDKAccount.
    lua::Class<GooglePlayAccount>("GooglePlayAccount")
        .Static("Init", &GooglePlayAccount::Init, "tbl")
        .Static("Clear", &GooglePlayAccount::Clear)
        .Static("Login", &GooglePlayAccount::Login);
}

// Besides the device calls, this fills the tables for consent, notifications, textures and QR
// codes, so look here when one of those is missing from scripts.
void RegisterDeviceServices() {
    // Scripts find a function by the string and not by the C++ name. The two tracking entries are
    // spelled with a double g, unlike their C++ methods, so correcting a string alone would break
    // scripts that use it. The tracking request, NSLog, GoComment and TestException have empty
    // bodies in PhoneHelper: calling them is allowed and has no effect.
    lua::Class<PhoneHelper>("PhoneHelper")
        .Static("DeviceUDID", static_cast<std::string (*)()>(&PhoneHelper::DeviceUDID))
        .Static("DeviceUDID", static_cast<std::string (*)(Str)>(&PhoneHelper::DeviceUDID), "channel")
        .Static("IDFA", &PhoneHelper::IDFA, "channel")
        .Static("MacAddress", &PhoneHelper::MacAddress)
        .Static("AndroidID", &PhoneHelper::AndroidID)
        .Static("Language", &PhoneHelper::Language)
        .Static("Country", &PhoneHelper::Country)
        .Static("MUID", &PhoneHelper::MUID)
        .Static("GetUriScheme", &PhoneHelper::GetUriScheme)
        .Static("IsPlayWithWifi", &PhoneHelper::IsPlayWithWifi)
        .Static("CopyToSystem", &PhoneHelper::CopyToSystem, "text")
        .Static("HasReadWritePermission", &PhoneHelper::HasReadWritePermission)
        .Static("RequestReadWritePermission", &PhoneHelper::RequestReadWritePermission)
        .Static("ShouldShowRequestReadWritePermissionRationale",
                &PhoneHelper::ShouldShowRequestReadWritePermissionRationale)
        .Static("OpenSelfSettings", &PhoneHelper::OpenSelfSettings)
        .Static("HasNotch", &PhoneHelper::HasNotch)
        .Static("GetNotchHeight", &PhoneHelper::GetNotchHeight)
        .Static("IsExistObb", &PhoneHelper::IsExistObb)
        .Static("StartDownloadObb", &PhoneHelper::StartDownloadObb)
        .Static("ContinueDownloadObb", &PhoneHelper::ContinueDownloadObb)
        .Static("ResumeDownloadObbOnCell", &PhoneHelper::ResumeDownloadObbOnCell)
        .Static("RestartApplication", &PhoneHelper::RestartApplication)
        .Static("ForceQuit", &PhoneHelper::ForceQuit)
        .Static("IsGooglePlayServicesAvailable", &PhoneHelper::IsGooglePlayServicesAvailable)
        .Static("InitUMP", &PhoneHelper::InitUMP, "receiver, callback, did")
        .Static("ShowUMP", &PhoneHelper::ShowUMP)
        .Static("ResetUMP", &PhoneHelper::ResetUMP)
        .Static("MakeCrash", &PhoneHelper::MakeCrash)
        .Static("NeedRequestTrackinggAuthorization", &PhoneHelper::NeedRequestTrackingAuthorization)
        .Static("RequestTrackinggAuthorization", &PhoneHelper::RequestTrackingAuthorization)
        .Static("NSLog", &PhoneHelper::NSLog, "message")
        .Static("GoComment", &PhoneHelper::GoComment)
        .Static("TestException", &PhoneHelper::TestException);

    // Tells the singleton types about UMPSDK, which the Instance property below fetches through
    // SingletonMng.
    SingletonTypes::Know<UMPSDK>();
    // The two callback getters spell out a reference as return type, because a lambda would
    // otherwise deduce a plain value and return a copy of the function. The setters take their
    // function by value and move it into place. Both callbacks are static properties, so they
    // belong to the consent service as a whole: setting one again replaces the earlier function
    // for everyone.
    lua::Class<UMPSDK>("UMPSDK")
        .Base<engine::Component>()
        .StaticProperty("receiver", [] { return std::string(UMPSDK::receiver); })
        // The consent singleton (SingletonMng.GetMono of UMPSDK), made on first use.
        .StaticProperty("Instance", [] { return SingletonMng::GetMono<UMPSDK>(); })
        .StaticProperty(
            "onSuccess", []() -> std::function<void()>& { return UMPSDK::onSuccess(); },
            [](std::function<void()> f) { UMPSDK::onSuccess() = std::move(f); })
        .StaticProperty(
            "onFail", []() -> std::function<void()>& { return UMPSDK::onFail(); },
            [](std::function<void()> f) { UMPSDK::onFail() = std::move(f); })
        .Method("Init", &UMPSDK::Init)
        .Method("Show", &UMPSDK::Show, "suc, err")
        .Method("Reset", &UMPSDK::Reset)
        .Method("Callback", &UMPSDK::Callback, "rst");

    // The id returned by either Send function is what CancelNotification takes, so a script that
    // wants to cancel later has to keep it. The last four entries are bound to empty functions:
    // scripts may call them, but nothing is scheduled or removed. As the authorization callback is
    // not called here, a script must not wait for it before it goes on.
    lua::Class<NotificationHelper>("NotificationHelper")
        .Static("RegisterNotificationChannel", &NotificationHelper::RegisterNotificationChannel)
        .Static("SendRepeatNotification", &NotificationHelper::SendRepeatNotification, "hour, minute, content")
        .Static("SendNotification", &NotificationHelper::SendNotification, "year, month, day, hour, minute, content")
        .Static("CancelNotification", &NotificationHelper::CancelNotification, "identifier")
        .Static("CheckNotificationAuthorization", &NotificationHelper::CheckNotificationAuthorization, "callback")
        .Static("ScheduleRepeatNotification", &NotificationHelper::ScheduleRepeatNotification)
        .Static("ScheduleNotification", &NotificationHelper::ScheduleNotification)
        .Static("RemoveScheduledNotification", &NotificationHelper::RemoveScheduledNotification)
        .Static("RemoveDeliveredNotification", &NotificationHelper::RemoveDeliveredNotification);

    // The only constructor offered takes a width and a height, so a script can make a blank image
    // of a chosen size. Both sizes can be read back, but this table gives no access to single
    // pixels.
    lua::Class<engine::Texture2D>("Texture2D")
        .Constructor<int, int>("width, height")
        .Property("width", &engine::Texture2D::width)
        .Property("height", &engine::Texture2D::height);
    using Tex = ZXingQRCodeTool::Texture;
    // tex_Encoded and tex_Result show the images of the latest CreateQRCode call, so a script that
    // needs an earlier one must hold on to it itself. For CreateTex, x = 10, y = 20, w = h = 100
    // puts the code on pixel columns 10 to 109 and on rows 20 to 119, counted from the top.
    lua::Class<ZXingQRCodeTool>("ZXingQRCodeTool")
        .StaticProperty("tex_Encoded", &ZXingQRCodeTool::LastEncoded)
        .StaticProperty("tex_Result", &ZXingQRCodeTool::LastResult)
        .Static("CreateQRCode", static_cast<Tex (*)(Str)>(&ZXingQRCodeTool::CreateQRCode), "QRResult")
        .Static("CreateQRCode", static_cast<Tex (*)(Str, int, int)>(&ZXingQRCodeTool::CreateQRCode),
                "QRResult, width, height")
        .Static("CreateTex", &ZXingQRCodeTool::CreateTex, "qr, org, x, y, w, h",
                "qr: the text to encode; org: the image copied under the code; x: left of the code, with y its "
                "top and w by h its size in pixels")
        .Static("SaveToPath", &ZXingQRCodeTool::SaveToPath, "tex, path");
}

// GHelper's device key and image operations live with the device and the gallery plug-in; they
// join the GHelper table of util/.
void RegisterImages() {
    // The table is GHelper's, while the functions come from GHelperDevice and GHelperImage; a
    // static entry need not belong to the class the table is named after. Screenshots come in two
    // forms: the ScreenShot_ names take a callback and are bound directly, while the DoScreenShot_
    // names go through StartTask.
    lua::Class<GHelper>("GHelper")
        .Static("Device32BitCryptKey", &GHelperDevice::Device32BitCryptKey)
        .Static("GetRTPixels", &GHelperImage::GetRTPixels, "rt")
        .Static("SaveRenderTexureToJPG", &GHelperImage::SaveRenderTexureToJPG, "rt, path")
        .Static("SaveTexure2DToJPG", &GHelperImage::SaveTexure2DToJPG, "image, path")
        .Static("ScreenShot_ReadPixelsWithCamera", &GHelperImage::ScreenShot_ReadPixelsWithCamera,
                "camera, fileName, callback")
        .Static("ScreenShot_ScreenCapture", &GHelperImage::ScreenShot_ScreenCapture, "fileName, callback")
        .Static("ScreenShot_ReadPixels", &GHelperImage::ScreenShot_ReadPixels, "fileName, callback")
        // The frame-task forms start their task and hand back its handle, for Yieldk or Stop.
        .Static(
            "DoScreenShot_ScreenCapture",
            [](const std::string& fileName, GHelperImage::ScreenShotCallback callback) {
                // The lambda owns its copy of the callback, so it is moved into the task, which
                // may still need it after this call has returned to the script.
                return StartTask(GHelperImage::DoScreenShot_ScreenCapture(fileName, std::move(callback)));
            },
            "fileName, callback")
        .Static(
            "DoScreenShot_ReadPixels",
            [](const std::string& fileName, GHelperImage::ScreenShotCallback callback) {
                return StartTask(GHelperImage::DoScreenShot_ReadPixels(fileName, std::move(callback)));
            },
            "fileName, callback")
        .Static(
            "DoScreenShot_ReadPixelsWithCamera",
            [](engine::Camera* camera, const std::string& fileName, GHelperImage::ScreenShotCallback callback) {
                // The camera is handed on as a plain pointer, which does not by itself keep the
                // camera alive; a script should leave it in place until the task has ended.
                return StartTask(
                    GHelperImage::DoScreenShot_ReadPixelsWithCamera(camera, fileName, std::move(callback)));
            },
            "camera, fileName, callback");
}

}  // namespace

// Fills the tables when the script module is set up. No class here takes a parent from another of
// these functions: the ad parents are registered in RegisterAds itself, and engine::Component is
// not registered in this module. A new Register function has no effect until it is called from
// this list.
SALVO_LUA_MODULE(platform) {
    RegisterImages();
    RegisterGameSDK();
    RegisterAds();
    RegisterAccounts();
    RegisterDeviceServices();
}
