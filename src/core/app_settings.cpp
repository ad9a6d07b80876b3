/*
 * Keeps deployment settings as text in two stores, one for the file and one for overrides, and
 * converts a value only when a getter asks for it. LoadFile checks the text, then flattens the
 * JSON into dotted keys; Find looks in the overrides first, and the typed getters build on Find.
 * Apply copies three of the settings into the game's configuration, so it has to run after the
 * file and the overrides are in. Declared keys live apart from the stores and serve only to warn
 * about unknown names.
 */
#include "core/app_settings.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/defines.h"
#include "core/game_config.h"
#include "engine/application.h"
#include "engine/json_document.h"
#include "engine/services.h"
#include "util/checked_cast.h"
#include "util/ghelper.h"
#include "util/log.h"

namespace {

using Store = std::map<std::string, std::string, std::less<>>;

// What the settings file and the command line gave. The process root holds it:
// the deployment's settings stay the same for every run.
struct AppSettingsState {
    Store fileValues;
    // Held apart from fileValues so that loading a file again, which clears that store, keeps the
    // command-line values.
    Store overrides;
};

Store& FileValues() { return engine::Services::Current().Get<AppSettingsState>().fileValues; }
Store& Overrides() { return engine::Services::Current().Get<AppSettingsState>().overrides; }

// Scalars become their text, arrays their compact JSON, so a subsystem that
// wants a list parses it itself. Null means "not set".
void Flatten(const rapidjson::Value& value, const std::string& key, Store& out) {
    // Recurses with the path so far: {"a": {"b": 5}} visits "a", then "a.b", and stores "5" there.
    // An empty object stores nothing.
    if (value.IsObject()) {
        for (const auto& m : value.GetObject()) {
            std::string name(m.name.GetString(), m.name.GetStringLength());
            Flatten(m.value, key.empty() ? name : key + "." + name, out);
        }
        return;
    }
    // An empty key means a scalar or array at the top level, or a top-level member named "", and
    // neither has a name to be found by.
    if (value.IsNull() || key.empty()) return;
    if (value.IsString()) {
        // Strings are stored raw because the JSON writer below would add quotes and escapes. The
        // explicit length keeps text after an embedded zero character.
        out[key] = std::string(value.GetString(), value.GetStringLength());
        return;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    out[key] = std::string(buffer.GetString(), buffer.GetSize());
}

// Declared keys and families ("platform.": every key below it). A registration,
// like the component types: the same for every run of the process.
struct DeclaredKeys {
    std::set<std::string, std::less<>> keys;
    std::set<std::string, std::less<>> families;
};
DeclaredKeys& Declared() {
    static DeclaredKeys declared;
    return declared;
}

// Known is a declared key or one inside a declared family, Parent is an object name above
// something declared, and Unknown is the rest. With only "gateway.host" declared, "gateway" is
// Parent and "gateway.port" is Unknown.
enum class KeyUse { Known, Parent, Unknown };

KeyUse Use(const std::string& key) {
    const DeclaredKeys& d = Declared();
    if (d.keys.count(key)) return KeyUse::Known;
    // A family keeps its trailing dot, so "platform." matches "platform.x" but not "platformx".
    for (const std::string& family : d.families)
        if (key.size() >= family.size() && key.compare(0, family.size(), family) == 0) return KeyUse::Known;
    const std::string prefix = key + ".";
    auto below = [&](const std::set<std::string, std::less<>>& set) {
        // The set is sorted, so the first entry not less than the prefix is the only one that
        // needs testing: if it does not start with the prefix, no entry does. The added dot keeps
        // "gate" from counting as a parent of "gateway.host".
        auto it = set.lower_bound(prefix);
        return it != set.end() && it->compare(0, prefix.size(), prefix) == 0;
    };
    if (below(d.keys) || below(d.families) || d.families.count(prefix)) return KeyUse::Parent;
    return KeyUse::Unknown;
}

// The members nobody declared, named by their outermost unknown key.
void CheckKeys(const rapidjson::Value& object, const std::string& parent, const engine::json::KeyLocator& at,
               std::vector<engine::json::Finding>& out) {
    for (const auto& m : object.GetObject()) {
        const std::string key = parent + std::string(m.name.GetString(), m.name.GetStringLength());
        const KeyUse use = Use(key);
        // Only a Parent object is entered. A Known object is accepted whole, and an Unknown one
        // gives a single finding, not one for each member inside it.
        if (use == KeyUse::Parent && m.value.IsObject()) CheckKeys(m.value, key + ".", at, out);
        else if (use != KeyUse::Known && !(use == KeyUse::Parent && m.value.IsNull()))
            out.push_back(at.At(m.name, "unknown setting \"" + key + "\"", true));
    }
}

bool IsLowerHex(std::string_view text, size_t length) {
    return text.size() == length && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// A host name or address with an optional port: nothing that could add a
// path, query or credentials to the gateway URL.
bool IsHostAndPort(std::string_view text) {
    const size_t colon = text.rfind(':');
    // Without a colon, rfind gives npos and substr takes the whole text as host. With several
    // colons the split is at the last, so "a:b:80" leaves the host "a:b", which the character test
    // refuses.
    const std::string_view host = text.substr(0, colon);
    if (host.empty() || host.size() > 253) return false;
    if (host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") !=
        std::string_view::npos)
        return false;
    if (host.front() == '.' || host.front() == '-' || host.back() == '-') return false;
    if (colon == std::string_view::npos) return true;
    const std::string_view port = text.substr(colon + 1);
    int value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The port must be digits to the very end and within 1..65535: "host:", "host:80a", "host:0"
    // and "host:65536" all fail.
    return ec == std::errc() && end == port.data() + port.size() && value >= 1 && value <= 65535;
}

template <class T>
bool ParseWhole(const std::string& text, T& out) {
    // from_chars skips no leading blanks and accepts no plus sign, and the end test refuses
    // trailing text, so " 5", "+5" and "5x" all fail. A number too large for T fails through ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

void NotConvertible(std::string_view key, const char* type) {
    util::LogError("[AppSettings] \"{0}\" is not {1}, default used", key, type);
}

template <class T>
T GetNumber(std::string_view key, T defaultValue, const char* type) {
    auto text = AppSettings::Find(key);
    if (!text) return defaultValue;
    T value{};
    if (ParseWhole(*text, value)) return value;
    NotConvertible(key, type);
    return defaultValue;
}

}  // namespace

bool AppSettings::Load() {
    return LoadFile((std::filesystem::path(engine::Application::DataPath()) / kFileName).string());
}

bool AppSettings::LoadFile(const std::string& path) {
    // Cleared before any check, so a missing or damaged file leaves no values from an earlier
    // load. The overrides are not touched.
    FileValues().clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    const std::string content = std::move(text).str();
    // Tests the input stream, which is in a failed state when the file could not be opened. An
    // empty file gets past this and is left to Check.
    if (!in) {
        util::LogError("[AppSettings] {0}: cannot be read, build values used", path);
        return false;
    }
    // One error refuses the whole file before anything is stored, while warnings are logged and
    // the load goes on.
    std::vector<engine::json::Finding> findings = Check(content);
    for (const auto& f : findings)
        if (!f.warning) {
            util::LogError("[AppSettings] {0}, build values used", f.Format(path));
            return false;
        }
    for (const auto& f : findings) util::LogError("[AppSettings] {0}", f.Format(path));
    // Check keeps its parsed document to itself, so the text is parsed again here for Flatten.
    engine::json::Parse(doc, content);
    Flatten(doc, "", FileValues());
    return true;
}

void AppSettings::DeclareKeys(std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        // Removes only the star: "platform.*" is stored as the family "platform.", the form Use
        // compares against. A bare ".*" is too short for this and becomes an ordinary key.
        if (key.size() > 2 && key.substr(key.size() - 2) == ".*")
            Declared().families.emplace(key.substr(0, key.size() - 1));
        else
            Declared().keys.emplace(key);
    }
}

std::vector<engine::json::Finding> AppSettings::Check(std::string_view text) {
    rapidjson::Document doc;
    std::vector<size_t> keyEnds;
    const engine::json::ParseOutcome parsed = engine::json::Parse(doc, text, engine::json::kMaxDepth, &keyEnds);
    if (!parsed) return {engine::json::At(text, parsed.offset, parsed.Message())};
    if (!doc.IsObject()) return {engine::json::At(text, 0, "the settings are not a JSON object")};
    std::vector<engine::json::Finding> out;
    if (Declared().keys.empty() && Declared().families.empty()) return out;
    CheckKeys(doc, "", engine::json::KeyLocator(text, doc, keyEnds), out);
    return out;
}

void AppSettings::Override(const std::string& key, const std::string& value) { Overrides()[key] = value; }

bool AppSettings::ParseOverride(std::string_view pair) {
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos || eq == 0) {
        // The text is not echoed: it may be a secret given without its key.
        util::LogError("[AppSettings] a setting override is not key=value");
        return false;
    }
    // Splits at the first '=', so "a=b=c" sets "a" to "b=c". "a=" stores an empty value, which
    // still counts as present and hides the file's value.
    Override(std::string(pair.substr(0, eq)), std::string(pair.substr(eq + 1)));
    return true;
}

std::optional<std::string> AppSettings::Find(std::string_view key) {
    if (auto it = Overrides().find(key); it != Overrides().end()) return it->second;
    if (auto it = FileValues().find(key); it != FileValues().end()) return it->second;
    return std::nullopt;
}

std::string AppSettings::GetString(std::string_view key, const std::string& defaultValue) {
    // A present but empty value is returned as it is; the default stands in only for an absent
    // key.
    return Find(key).value_or(defaultValue);
}

int32_t AppSettings::GetInt(std::string_view key, int32_t defaultValue) {
    // The type of defaultValue makes this a 32-bit parse, so "3000000000" overflows and "2.0"
    // stops at the dot; both give the default.
    return GetNumber(key, defaultValue, "a 32-bit integer");
}

bool AppSettings::GetBool(std::string_view key, bool defaultValue) {
    auto text = Find(key);
    if (!text) return defaultValue;
    // The comparison is exact: "True" or "yes" is logged as not convertible and gives the default.
    if (*text == "true" || *text == "1") return true;
    if (*text == "false" || *text == "0") return false;
    NotConvertible(key, "a boolean");
    return defaultValue;
}

double AppSettings::GetDouble(std::string_view key, double defaultValue) {
    // Text such as "inf" or "nan" parses as a double and is returned here; the overload with
    // bounds is the one that filters by range.
    return GetNumber(key, defaultValue, "a number");
}

double AppSettings::GetDouble(std::string_view key, double defaultValue, double low, double high) {
    auto text = Find(key);
    if (!text) return defaultValue;
    double value = 0;
    if (!ParseWhole(*text, value)) {
        NotConvertible(key, "a number");
        return defaultValue;
    }
    if (value >= low && value <= high) return value;  // never NaN
    util::LogError("[AppSettings] \"{0}\" is {1}, outside {2}..{3}, default used", key, *text, low, high);
    return defaultValue;
}

uint64_t AppSettings::GetUInt64(std::string_view key, uint64_t defaultValue) {
    auto text = Find(key);
    if (!text) return defaultValue;
    uint64_t whole = 0;
    // The integer parse comes first because a double cannot hold every integer above 2^53. "1e6"
    // stops at the 'e' here and is read as the double 1000000 below, then narrowed.
    if (ParseWhole(*text, whole)) return whole;
    double value = 0;
    if (ParseWhole(*text, value))
        if (auto narrowed = util::NarrowTo<uint64_t>(value)) return *narrowed;
    util::LogError("[AppSettings] \"{0}\" is {1}, not a whole count within {2}, default used", key, *text,
                   util::RangeText<uint64_t>());
    return defaultValue;
}

void AppSettings::Apply() {
    std::string host = GetString(kGatewayHost, GameConfig::kDefaultGatewayHost);
    // Each of the three settings is checked and replaced on its own, so a malformed host does not
    // discard a good app.id or app.key.
    if (!IsHostAndPort(host)) {
        util::LogError("[AppSettings] \"{0}\" is not a host name, build value used", kGatewayHost);
        host = GameConfig::kDefaultGatewayHost;
    }
    std::string appId = GetString(kAppId, Defines::kDefaultAppID);
    if (!IsLowerHex(appId, 16)) {
        util::LogError("[AppSettings] \"{0}\" is not 16 lowercase hexadecimal digits, build value used", kAppId);
        appId = Defines::kDefaultAppID;
    }
    std::string appKey = GetString(kAppKey, Defines::kDefaultAppKey);
    if (!IsLowerHex(appKey, 32)) {
        util::LogError("[AppSettings] \"{0}\" is not 32 lowercase hexadecimal digits, build value used", kAppKey);
        appKey = Defines::kDefaultAppKey;
    }
    GameConfig::versionRequestUrl() = GameConfig::GatewayUrl(host);
    Defines::AppID() = appId;
    Defines::AppKey() = appKey;
    util::LogInfo("[AppSettings] gateway:{0} AppID:{1} AppKey:{2}", host, appId, Fingerprint(appKey));
}

std::string AppSettings::Fingerprint(std::string_view secret) { return "md5:" + GHelper::Md5Sum(secret).substr(0, 8); }

// Empties both stores, so overrides must be given again before they count. Declared keys are kept
// in a static outside this state and survive.
void AppSettings::Clear() { engine::Services::Current().Get<AppSettingsState>() = {}; }
