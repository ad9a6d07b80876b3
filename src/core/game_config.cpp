/*
 * Holds the running version record and gateway settings in one state object, and turns version
 * records into JSON and back. The accessors return references into that object, so what a caller
 * writes through them is what the next MakeVersionRequestUrl reads. A record given as text is
 * parsed first, then checked to be an object, then read key by key into a fresh record. The
 * request URL is built anew on each call, so version, channel and force value have to be set
 * before it is asked for.
 */
#include "core/game_config.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/application.h"
#include "engine/json_document.h"
#include "engine/services.h"
#include "util/ghelper.h"
#include "util/log.h"

namespace {

using rapidjson::Value;

// Logs and returns, so one bad key costs only its own field and the reading goes on with the next
// key.
void WrongType(const char* key, const char* expected) {
    util::LogError("[GameConfig] version record: \"{0}\" is not {1}, default kept", key, expected);
}

// The caller passes a field that already holds its default, and it is written only on a match, so
// there is no result to check. Absent and null keys pass silently. IsInt refuses 1.0, "5" and
// 3000000000, which are logged.
void ReadInt(const Value& object, const char* key, int32_t& out) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || it->value.IsNull()) return;
    if (it->value.IsInt()) out = it->value.GetInt();
    else WrongType(key, "a 32-bit integer");
}

void ReadUint(const Value& object, const char* key, uint32_t& out) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || it->value.IsNull()) return;
    // IsUint covers the upper half of the range that IsInt refuses, which CRC-32 values need:
    // 4000000000 is read, -1 is logged.
    if (it->value.IsUint()) out = it->value.GetUint();
    else WrongType(key, "an unsigned 32-bit integer");
}

void ReadString(const Value& object, const char* key, std::string& out) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || it->value.IsNull()) return;
    // The explicit length keeps a string whole even when it contains an escaped zero character.
    if (it->value.IsString()) out.assign(it->value.GetString(), it->value.GetStringLength());
    else WrongType(key, "a string");
}

void ReadBool(const Value& object, const char* key, bool& out) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || it->value.IsNull()) return;
    if (it->value.IsBool()) out = it->value.GetBool();
    else WrongType(key, "a boolean");
}

}  // namespace

namespace {

// The running configuration. The process root holds it, not the run's: the
// update driver fills it during the boot, nothing clears it, and an in-process
// restart boots with what the last run received.
struct GameConfigState {
    // The built-in code 1001009 splits into 1001009 / 10000 = 100 and 1001009 % 10000 = 1009, the
    // same split as SetVersionCode.
    GameConfig::VersionInfo version{GameVersion::code / 10000, GameVersion::code % 10000};
    std::string identify = GameVersion::identifier;
    std::string channel = GameVersion::channel;
    std::string locale;
    std::optional<GameConfig::RequestResult::ResultData> versionData;
    std::string versionRequestUrl = GameConfig::GatewayUrl(GameConfig::kDefaultGatewayHost);
    std::string versionRequestForce;
};

// Looks the state up in the current root on every call, so nothing here caches a reference across
// a change of root.
GameConfigState& State() { return engine::Services::Current().Get<GameConfigState>(); }

}  // namespace

// Assigns into the existing object, so references from the accessors stay valid and show the
// initial values. Pointers into the old versionData contents do not survive, as that optional
// becomes empty.
void GameConfig::Reset() { State() = GameConfigState{}; }

GameConfig::VersionInfo& GameConfig::version() { return State().version; }
std::string& GameConfig::identify() { return State().identify; }
std::string& GameConfig::channel() { return State().channel; }
std::string& GameConfig::locale() { return State().locale; }
std::optional<GameConfig::RequestResult::ResultData>& GameConfig::versionData() { return State().versionData; }
std::string& GameConfig::versionRequestUrl() { return State().versionRequestUrl; }
std::string& GameConfig::versionRequestForce() { return State().versionRequestForce; }

// The parts are not padded: MainVersion 100 with SubVersion 7 gives "1.0.7".
std::string GameConfig::VersionInfo::GetVersion() const {
    return std::to_string(MainVersion / 100) + "." + std::to_string(MainVersion % 100) + "." +
           std::to_string(SubVersion);
}

std::optional<GameConfig::VersionInfo> GameConfig::VersionInfo::FromJson(const rapidjson::Value& object) {
    if (!object.IsObject()) {
        util::LogError("[GameConfig] version record is not a JSON object");
        return std::nullopt;
    }
    // Starts from a default record, not from the running one, so a key missing in the JSON ends as
    // 0, false or empty and never as the current value.
    VersionInfo info;
    ReadInt(object, "MainVersion", info.MainVersion);
    ReadInt(object, "SubVersion", info.SubVersion);
    auto group = object.FindMember("ManifestChecksumGroup");
    if (group != object.MemberEnd() && !group->value.IsNull()) {
        // The type check has to come before ReadUint, because FindMember may only be called on an
        // object. The two platforms are read independently, so one missing checksum stays 0
        // without touching the other.
        if (group->value.IsObject()) {
            ReadUint(group->value, "android", info.ManifestChecksumGroup.android);
            ReadUint(group->value, "ios", info.ManifestChecksumGroup.ios);
        } else {
            WrongType("ManifestChecksumGroup", "an object");
        }
    }
    ReadString(object, "ResRoot", info.ResRoot);
    ReadString(object, "ApkUrl", info.ApkUrl);
    ReadString(object, "IpaUrl", info.IpaUrl);
    ReadString(object, "Env", info.Env);
    ReadString(object, "VersionJson", info.VersionJson);
    ReadBool(object, "ForceUpgrade", info.ForceUpgrade);
    ReadString(object, "BootSpecial", info.BootSpecial);
    ReadString(object, "ManifestSignature", info.ManifestSignature);
    ReadString(object, "ReleaseStatement", info.ReleaseStatement);
    ReadString(object, "StatementSignature", info.StatementSignature);
    return info;
}

std::optional<GameConfig::VersionInfo> GameConfig::VersionInfo::FromJson(std::string_view text) {
    rapidjson::Document doc;
    // The flag makes the parser refuse strings with invalid encoding, so such a record fails as a
    // whole.
    if (auto parsed = engine::json::Parse<rapidjson::kParseValidateEncodingFlag>(doc, text); !parsed) {
        util::LogError("[GameConfig] version record is not valid JSON: {0} (offset {1})", parsed.Message(),
                       parsed.offset);
        return std::nullopt;
    }
    // The readers copy each string into the record, so the result does not depend on doc, which is
    // destroyed on return.
    return FromJson(static_cast<const rapidjson::Value&>(doc));
}

std::string GameConfig::VersionInfo::ToJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    auto str = [&](const char* key, const std::string& value) {
        w.Key(key);
        w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    };
    w.StartObject();
    w.Key("MainVersion");
    w.Int(MainVersion);
    w.Key("SubVersion");
    w.Int(SubVersion);
    w.Key("ManifestChecksumGroup");
    w.StartObject();
    w.Key("android");
    w.Uint(ManifestChecksumGroup.android);
    w.Key("ios");
    w.Uint(ManifestChecksumGroup.ios);
    w.EndObject();
    str("ResRoot", ResRoot);
    str("ApkUrl", ApkUrl);
    str("IpaUrl", IpaUrl);
    str("Env", Env);
    str("VersionJson", VersionJson);
    w.Key("ForceUpgrade");
    w.Bool(ForceUpgrade);
    str("BootSpecial", BootSpecial);
    // An omitted key reads back as an empty string, so a record written here and read again still
    // compares equal.
    if (!ManifestSignature.empty()) str("ManifestSignature", ManifestSignature);
    if (!ReleaseStatement.empty()) str("ReleaseStatement", ReleaseStatement);
    if (!StatementSignature.empty()) str("StatementSignature", StatementSignature);
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The host is inserted as given, without scheme or trailing slash, since the path brings its own
// leading slash.
std::string GameConfig::GatewayUrl(std::string_view host) {
    return "https://" + std::string(host) + kVersionRequestPath;
}

std::string GameConfig::PlatformFolder() { return std::string(engine::NameOf(engine::Application::Platform())); }

std::string GameConfig::MakeVersionRequestUrl() {
    // No value is escaped: the gateway expects the parameters exactly as they stand.
    const GameConfigState& s = State();
    // The "?" is added here, so versionRequestUrl has to be an address without a query.
    std::string url = s.versionRequestUrl + "?ver=" + s.version.GetVersion() + "&udid=" + kVersionRequestUdid +
                      "&os=" + PlatformFolder() + "&time=" + std::to_string(GHelper::ServerTime());
    // Optional parameters are left out when empty, so the gateway gets no "&force=" without a
    // value.
    if (!s.versionRequestForce.empty()) url += "&force=" + s.versionRequestForce;
    if (!s.channel.empty()) url += "&channel=" + s.channel;
    return url;
}
