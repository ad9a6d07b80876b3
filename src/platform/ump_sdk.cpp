/*
 * Passes consent requests to the native side through PhoneHelper and turns its JSON answers into
 * one of two stored callbacks. Init names this object and method as the receiver, Show stores the
 * callbacks, and a later message travels through OnMessage to Callback.
 */
#include "platform/ump_sdk.h"

#include <rapidjson/document.h>

#include "engine/game_object.h"
#include "engine/json_document.h"
#include "platform/phone_helper.h"
#include "platform/platform_services.h"
#include "util/log.h"

std::function<void()>& UMPSDK::onSuccess() { return PlatformServices::State().consent.onSuccess; }
std::function<void()>& UMPSDK::onFail() { return PlatformServices::State().consent.onFail; }

// The object must bear the name that Init hands to the native side, or messages would not find it.
void UMPSDK::Awake() { gameObject()->SetName(receiver); }

bool UMPSDK::OnMessage(const std::string& method, const std::string& arg) {
    if (method != kCallbackMethod) return false;
    Callback(arg);
    return true;
}

void UMPSDK::Init() { PhoneHelper::InitUMP(receiver, kCallbackMethod, PhoneHelper::DeviceUDID()); }

void UMPSDK::Show(std::function<void()> suc, std::function<void()> err) {
    // Both are stored before the dialog is requested, so even an immediate answer finds the new
    // pair.
    onSuccess() = std::move(suc);
    onFail() = std::move(err);
    PhoneHelper::ShowUMP();
}

void UMPSDK::Reset() { PhoneHelper::ResetUMP(); }

void UMPSDK::Callback(const std::string& rst) {
    rapidjson::Document doc;
    if (!engine::json::Parse(doc, rst) || !doc.IsObject()) {
        util::LogError("[UMPSDK] Callback: not a JSON object: {0}", rst);
        return;
    }
    // A missing or non-string "cmd" becomes empty text, which matches no branch and calls nothing.
    std::string cmd = doc.HasMember("cmd") && doc["cmd"].IsString() ? doc["cmd"].GetString() : "";
    util::LogVerbose("[UMPSDK] Callback {0}", cmd);
    if (cmd == "onConsentInfoUpdateFailure" || cmd == "onConsentFormLoadFailure" ||
        cmd == "consentInformationNotAvailable") {
        // A copy: the callback may replace itself through Show.
        if (auto fail = onFail()) fail();
    } else if (cmd == "onConsentFormDismissed") {
        if (auto success = onSuccess()) success();
    }
}
