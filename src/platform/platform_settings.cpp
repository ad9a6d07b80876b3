/*
 * Builds the platform settings by laying AppSettings values over the defaults of a
 * PlatformSettings object, and keeps the result in the shared platform state. FromAppSettings
 * starts from the defaults, checks the secrets for their form, then reads the desktop fields by
 * type under one key prefix. Current runs it while the state holds no settings and afterwards
 * hands out the same object, so a key changed later does not show there until the state is
 * emptied.
 */
#include "platform/platform_settings.h"

#include <cctype>
#include <optional>

#include "core/app_settings.h"
#include "platform/platform_services.h"
#include "util/log.h"

namespace {

std::optional<PlatformSettings>& Storage() { return PlatformServices::State().settings; }

// Whether `value` has `length` characters that each pass `allowed`.
template <class Allowed>
bool HasForm(const std::string& value, size_t length, Allowed allowed) {
    if (value.size() != length) return false;
    // Taken as unsigned char because the <cctype> tests behind `allowed` are undefined for
    // negative values, which a plain char may have.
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
    util::LogError("[PlatformSettings] {0} is malformed ({1}), the build value stays", key,
                   AppSettings::Fingerprint(*value));
}

// A field keeps its build value unless the settings give one of its type.
void Read(const std::string& key, bool& field) { field = AppSettings::GetBool(key, field); }
void Read(const std::string& key, int32_t& field) { field = AppSettings::GetInt(key, field); }
void Read(const std::string& key, double& field) { field = AppSettings::GetDouble(key, field); }
void Read(const std::string& key, std::string& field) { field = AppSettings::GetString(key, field); }

// The caller gives the prefix without a final dot: "platform.desktop.rewarded" makes the first key
// "platform.desktop.rewarded.fill".
void ReadAdRules(const std::string& prefix, SimulatedAdRules& rules) {
    Read(prefix + ".fill", rules.fill);
    Read(prefix + ".loadDelayMs", rules.loadDelayMs);
    Read(prefix + ".grantReward", rules.grantReward);
    Read(prefix + ".revenue", rules.revenue);
    Read(prefix + ".noFillErrorCode", rules.noFillErrorCode);
    Read(prefix + ".networkName", rules.networkName);
}

}  // namespace

PlatformSettings PlatformSettings::FromAppSettings() {
    PlatformSettings s;
    // Length and alphabet must both match: "0123abcdeF" has 10 characters but is refused for its
    // capital, and the default stays.
    ReadSecret("platform.crashReportingAppId", 10, LowerHex, s.crashReportingAppId);
    ReadSecret("platform.adSdkKey", 86, KeyChar, s.adSdkKey);
    ReadSecret("platform.attributionAppToken", 12, LowerAlnum, s.attributionAppToken);
    ReadSecret("platform.attributionRevenueEventToken", 6, LowerAlnum, s.attributionRevenueEventToken);
    const std::string d = "platform.desktop.";
    Read(d + "analyticsDependencyStatus", s.analyticsDependencyStatus);
    ReadAdRules(d + "rewarded", s.rewarded);
    ReadAdRules(d + "interstitial", s.interstitial);
    Read(d + "country", s.country);
    Read(d + "language", s.language);
    Read(d + "uriScheme", s.uriScheme);
    Read(d + "storagePermissionGranted", s.storagePermissionGranted);
    Read(d + "grantPermissionOnRequest", s.grantPermissionOnRequest);
    Read(d + "consentResult", s.consentResult);
    Read(d + "playServicesAvailable", s.playServicesAvailable);
    Read(d + "signInStatus", s.signInStatus);
    Read(d + "signInUserId", s.signInUserId);
    Read(d + "obb.receiver", s.obbReceiver);
    // Byte counts: whole doubles stay exact up to 2^53, and the progress reports them as 64-bit integers.
    constexpr double kMaxExactBytes = 9007199254740992.0;
    // Above the upper limit neighbouring integers share a double: 9007199254740993 would be stored
    // as 9007199254740992. The lower limit of 1 keeps zero out of the accepted range.
    s.obbTotalBytes = AppSettings::GetDouble(d + "obb.totalBytes", s.obbTotalBytes, 1.0, kMaxExactBytes);
    s.obbBytesPerSecond = AppSettings::GetDouble(d + "obb.bytesPerSecond", s.obbBytesPerSecond, 1.0, kMaxExactBytes);
    return s;
}

PlatformSettings& PlatformSettings::Current() {
    auto& s = Storage();
    // The reference returned below points into this optional, so it dangles once the optional is
    // emptied; call Current again rather than keeping it.
    if (!s) s = FromAppSettings();
    return *s;
}
