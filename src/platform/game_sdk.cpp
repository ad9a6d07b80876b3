#include "platform/game_sdk.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>

#include "core/singleton_mng.h"
#include "engine/game_object.h"
#include "engine/json_document.h"
#include "engine/time.h"
#include "platform/ad_mediation.h"
#include "platform/attribution.h"
#include "platform/crash_reporting.h"
#include "platform/platform_services.h"
#include "platform/platform_settings.h"
#include "platform/sdk_services.h"
#include "platform/social.h"
#include "platform/ump_sdk.h"
#include "util/log.h"

namespace {

// Returns a reference into the shared state, so writes through hasInited() and adjustInited()
// change that state directly.
PlatformState::GameSdk& Started() { return PlatformServices::State().gameSdk; }

// The decimal the player saw (0.99f -> 0.99), not the float's binary neighbour 0.99000000953...
double AsDecimal(float amount) {
    char text[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float,
    // and parsing that text as a double gives the nearest double to it. 4.99f becomes "4.99" and
    // then 4.99, where a plain cast would keep the float's rounding error.
    auto written = std::to_chars(text, text + sizeof text, amount);
    // Starts as the plain conversion, which stays the result if the text cannot be parsed.
    double value = amount;
    std::from_chars(text, written.ptr, value);
    return value;
}

// A JSON value's default text form: 5 -> "5", 1.5 -> "1.5", true -> "True";
// arrays and objects as their JSON text.
std::string TextForm(const rapidjson::Value& v) {
    if (v.IsString()) return std::string(v.GetString(), v.GetStringLength());
    if (v.IsBool()) return v.GetBool() ? "True" : "False";
    // Integers also go through double, so integer and fractional values share one formatting path.
    if (v.IsNumber()) return Format("{0}", v.GetDouble());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    v.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Walks the members of `jsonParam` when it is a JSON object; `add` gets each
// non-null member. A null member is reported and left out.
template <class Add>
void ForEachParameter(const char* call, const std::string& jsonParam, Add add) {
    rapidjson::Document doc;
    if (!engine::json::Parse(doc, jsonParam) || !doc.IsObject()) return;
    for (auto& m : doc.GetObject()) {
        std::string name(m.name.GetString(), m.name.GetStringLength());
        if (m.value.IsNull()) {
            util::LogError("[GameSDK] {0}: parameter {1} is null, left out", call, name);
            continue;
        }
        add(name, m.value);
    }
}

void StartCrashReporting() {
    auto& crash = SdkServices::CrashReporting();
    const bool debug = false;
    crash.SetDebugMode(debug);
    crash.Init(PlatformSettings::Current().crashReportingAppId);
    crash.EnableExceptionHandler();
    util::LogVerbose("[GameSDK] crash reporting started, debug {0}", debug);
}

void StartAnalytics() {
    // Both outlive the worker: the state's reset ends it (the SDK joins it) before anything goes.
    AnalyticsSdk& analytics = SdkServices::Analytics();
    PlatformState::GameSdk& started = Started();
    analytics.CheckAndFixDependenciesAsync([&analytics, &started](int status) {
        // Worker thread: only the handle is stored, and collection enabled.
        if (status != AnalyticsSdk::kDependencyStatusAvailable) {
            util::LogError("[GameSDK] analytics dependencies not available: {0}", status);
            return;
        }
        // Collection is on before the handle is published, so the first event
        // tracked after "ready" never overtakes the enabling call.
        analytics.SetAnalyticsCollectionEnabled(true);
        started.firebaseApp.store(analytics.DefaultInstance());
        util::LogVerbose("[GameSDK] analytics ready");
    });
}

void StartAdMediation() {
    util::LogVerbose("[GameSDK] ad mediation start");
    auto& ads = SdkServices::AdMediation();
    ads.OnSdkInitialized.Subscribe([] {});
    ads.SetSdkKey(PlatformSettings::Current().adSdkKey);
    ads.SetUserId(GameSDK::kProductTitle);
    ads.InitializeSdk();
}

void StartSocial() {
    util::LogVerbose("[GameSDK] social SDK start");
    auto& social = SdkServices::Social();
    if (social.IsInitialized()) {
        social.ActivateApp();
        return;
    }
    social.Init(
        [&social] {
            if (social.IsInitialized()) social.ActivateApp();
            else
                util::LogVerbose("[GameSDK] Failed to Initialize the social SDK");
        },
        [](bool isGameShown) { engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); });
}

}  // namespace

bool& GameSDK::hasInited() { return Started().hasInited; }
bool& GameSDK::adjustInited() { return Started().adjustInited; }
bool GameSDK::IsAnalyticsReady() { return Started().firebaseApp.load() != nullptr; }

void GameSDK::Init(engine::GameObject* /*host*/) {
    // The flag is set only at the end of this method, so it means that every start call below has
    // been made, not that the services have finished starting.
    if (hasInited()) return;
    StartCrashReporting();
    StartAnalytics();
    StartAdMediation();
    StartSocial();
    // The consent flow is skipped when no UMPSDK component is found; the rest of the start still
    // counts as done.
    if (auto* ump = SingletonMng::GetMono<UMPSDK>()) ump->Init();
    hasInited() = true;
}

void GameSDK::InitAdjust() {
    util::LogVerbose("[GameSDK] InitAdjust");
    AttributionSdk::Config config;
    config.appToken = PlatformSettings::Current().attributionAppToken;
    config.environment = AttributionSdk::Environment::Production;
    config.logLevel = AttributionSdk::LogLevel::Verbose;
    config.allowSuppressLogLevel = true;
    config.logDelegate = [](const std::string& message) { util::LogVerbose("{0}", message); };
    config.sendInBackground = true;
    auto& object = Started().attributionObject;
    if (!object) {
        auto created = engine::GameObject::Create(AttributionSdk::kSceneObjectName);
        engine::DontDestroyOnLoad(created.get());
        object = created;
    }
    auto& attribution = SdkServices::Attribution();
    attribution.AttachTo(object.get());
    attribution.Start(config);
    adjustInited() = true;
}

void GameSDK::SetUserId(const std::string& uid) {
    SdkServices::Analytics().SetUserId(uid);
    util::LogVerbose("GameSDK.SetUserId {0}", uid);
}

void GameSDK::AdjustTrack(const std::string& eventToken) {
    if (!adjustInited()) return;
    SdkServices::Attribution().TrackEvent({eventToken, {}, std::nullopt, "", ""});
    util::LogVerbose("AdjustTrack {0}", eventToken);
}

void GameSDK::AdjustTrack(const std::string& eventToken, const std::string& jsonParam) {
    if (!adjustInited()) return;
    AttributionSdk::Event event{eventToken, {}, std::nullopt, "", ""};
    ForEachParameter("AdjustTrack", jsonParam, [&](const std::string& name, const rapidjson::Value& v) {
        event.partnerParameters.emplace_back(name, TextForm(v));
    });
    SdkServices::Attribution().TrackEvent(event);
    util::LogVerbose("AdjustTrack {0} {1}", eventToken, jsonParam);
}

void GameSDK::AdjustPurchaseTrack(const std::string& transId, const std::string& currency, float amount) {
    if (!adjustInited()) return;
    SdkServices::Attribution().TrackEvent(
        {PlatformSettings::Current().attributionRevenueEventToken, {}, AsDecimal(amount), currency, transId});
    util::LogVerbose("AdjustPurchaseTrack {0} {1} {2}", transId, currency, amount);
}

void GameSDK::FirebaseTrack(const std::string& eventName) {
    if (!IsAnalyticsReady()) return;
    SdkServices::Analytics().LogEvent(eventName);
    util::LogVerbose("FirebaseTrack {0}", eventName);
}

void GameSDK::FirebaseTrack(const std::string& eventName, const std::string& jsonParam) {
    if (!IsAnalyticsReady()) return;
    std::vector<AnalyticsSdk::Parameter> parameters;
    ForEachParameter("FirebaseTrack", jsonParam, [&](const std::string& name, const rapidjson::Value& v) {
        if (v.IsNumber()) parameters.push_back({name, v.GetDouble()});
        else parameters.push_back({name, TextForm(v)});
    });
    SdkServices::Analytics().LogEvent(eventName, parameters);
    util::LogVerbose("FirebaseTrack {0} {1}", eventName, jsonParam);
}

std::string GameSDK::GetAbConfig(const std::string& key, const std::string& defaultValue) {
    std::string value = SdkServices::AdMediation().GetRemoteVariable(key, defaultValue);
    util::LogVerbose("GetAbConfig {0}:{1}", key, value);
    return value;
}

void GameSDK::ShowInterstitialAd(const std::string& adid) { util::LogVerbose("GameSDK.ShowInterstitialAd {0}", adid); }

void GameSDK::TarselAnalyticsTrack(int32_t, const std::string&) {}

void GameSDK::TarselAnalyticsInAppPurchase(const std::string&, int32_t, const std::string&, const std::string&,
                                           const std::string&) {}
