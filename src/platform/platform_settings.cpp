#include "platform/platform_settings.h"

#include <cctype>
#include <optional>

#include "boot/app_settings.h"
#include "boot/glog.h"

namespace {

std::optional<PlatformSettings>& Storage() {
    static std::optional<PlatformSettings> settings;
    return settings;
}

// Whether `value` has `length` characters that each pass `allowed`.
template <class Allowed>
bool HasForm(const std::string& value, size_t length, Allowed allowed) {
    if (value.size() != length) return false;
    for (unsigned char c : value) if (!allowed(c)) return false;
    return true;
}

bool LowerHex(unsigned char c) { return std::isdigit(c) || (c >= 'a' && c <= 'f'); }
bool LowerAlnum(unsigned char c) { return std::isdigit(c) || (c >= 'a' && c <= 'z'); }
bool KeyChar(unsigned char c) { return std::isalnum(c) || c == '_'; }

// A secret setting: the key's value when it has the form, else the build's value.
template <class Allowed>
void ReadSecret(const char* key, size_t length, Allowed allowed, std::string& target) {
    auto value = AppSettings::Find(key);
    if (!value) return;
    if (HasForm(*value, length, allowed)) {
        target = *value;
        return;
    }
    GLog::LogError("[PlatformSettings] {0} is malformed ({1}), the build value stays", key,
                   AppSettings::Fingerprint(*value));
}

void ReadAdRules(const std::string& prefix, SimulatedAdRules& rules) {
    rules.fill = AppSettings::GetBool(prefix + ".fill", rules.fill);
    rules.loadDelayMs = AppSettings::GetInt(prefix + ".loadDelayMs", rules.loadDelayMs);
    rules.grantReward = AppSettings::GetBool(prefix + ".grantReward", rules.grantReward);
    rules.revenue = AppSettings::GetDouble(prefix + ".revenue", rules.revenue);
    rules.noFillErrorCode = AppSettings::GetInt(prefix + ".noFillErrorCode", rules.noFillErrorCode);
    rules.networkName = AppSettings::GetString(prefix + ".networkName", rules.networkName);
}

}  // namespace

PlatformSettings PlatformSettings::FromAppSettings() {
    PlatformSettings s;
    ReadSecret("platform.crashReportingAppId", 10, LowerHex, s.crashReportingAppId);
    ReadSecret("platform.adSdkKey", 86, KeyChar, s.adSdkKey);
    ReadSecret("platform.attributionAppToken", 12, LowerAlnum, s.attributionAppToken);
    ReadSecret("platform.attributionRevenueEventToken", 6, LowerAlnum, s.attributionRevenueEventToken);
    const std::string d = "platform.desktop.";
    s.analyticsDependencyStatus = AppSettings::GetInt(d + "analyticsDependencyStatus", s.analyticsDependencyStatus);
    ReadAdRules(d + "rewarded", s.rewarded);
    ReadAdRules(d + "interstitial", s.interstitial);
    s.country = AppSettings::GetString(d + "country", s.country);
    s.language = AppSettings::GetString(d + "language", s.language);
    s.uriScheme = AppSettings::GetString(d + "uriScheme", s.uriScheme);
    s.storagePermissionGranted = AppSettings::GetBool(d + "storagePermissionGranted", s.storagePermissionGranted);
    s.grantPermissionOnRequest = AppSettings::GetBool(d + "grantPermissionOnRequest", s.grantPermissionOnRequest);
    s.consentResult = AppSettings::GetString(d + "consentResult", s.consentResult);
    s.playServicesAvailable = AppSettings::GetBool(d + "playServicesAvailable", s.playServicesAvailable);
    s.signInStatus = AppSettings::GetInt(d + "signInStatus", s.signInStatus);
    s.signInUserId = AppSettings::GetString(d + "signInUserId", s.signInUserId);
    return s;
}

PlatformSettings& PlatformSettings::Current() {
    auto& s = Storage();
    if (!s) s = FromAppSettings();
    return *s;
}

void PlatformSettings::Reset() { Storage().reset(); }
