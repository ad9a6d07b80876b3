#pragma once
// Deployment settings: a string key/value store read from the app package's
// settings file, then overridden by pairs from the command line. Nested
// objects of the file become dotted keys ("gateway": {"host": ...} is
// "gateway.host"). Each subsystem reads its own keys with a typed getter and a
// default; the keys and the file are described in docs/settings.md.
// Main thread only.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json_check.h"

class AppSettings final {
public:
    static constexpr const char* kFileName = "settings.json";

    // Keys applied to the build constants and the game configuration.
    static constexpr const char* kGatewayHost = "gateway.host";
    static constexpr const char* kAppId = "app.id";
    static constexpr const char* kAppKey = "app.key";  // secret: never logged in clear

    // Reads <package root>/settings.json. A missing file is no error (the build
    // values apply). A damaged file: one error line naming its line and column,
    // false, no file values. A key no subsystem declared: one line naming it.
    static bool Load();
    static bool LoadFile(const std::string& path);

    // The keys a subsystem reads, declared by its floor's Register(); "platform.*"
    // declares every key below "platform.". Nothing is unknown until a key is declared.
    static void DeclareKeys(std::initializer_list<std::string_view> keys);
    // What is wrong with a settings file's text: malformed JSON or a top level that
    // is not an object (errors), keys nobody declared (warnings).
    static std::vector<engine::json::Finding> Check(std::string_view text);

    // A command-line value; wins over the file whatever the order of the calls.
    static void Override(const std::string& key, const std::string& value);
    // "key=value" (the argument of --set); false with one error line when the
    // pair has no '=' or an empty key.
    static bool ParseOverride(std::string_view pair);

    static std::optional<std::string> Find(std::string_view key);
    static bool Has(std::string_view key) { return Find(key).has_value(); }

    // A present value that does not convert: one error line and the default.
    static std::string GetString(std::string_view key, const std::string& defaultValue);
    static int32_t GetInt(std::string_view key, int32_t defaultValue);
    // "true"/"false" or "1"/"0".
    static bool GetBool(std::string_view key, bool defaultValue);
    static double GetDouble(std::string_view key, double defaultValue);
    // A number that must lie within low..high (a count, a size, a rate): a value
    // outside, NaN, or not a number is one error line naming the key, and the default.
    static double GetDouble(std::string_view key, double defaultValue, double low, double high);
    // A whole count of 64 bits ("1048576", "1e6"): a fraction, a negative value or
    // one past 2^64 - 1 is one error line naming the key, and the default.
    static uint64_t GetUInt64(std::string_view key, uint64_t defaultValue);

    // Puts the gateway host, AppID and AppKey into GameConfig and Defines: the
    // setting when present and well-formed, else the build value (a malformed
    // one gives one error line). Logs one summary line, the key as a fingerprint.
    static void Apply();

    // A short, stable stand-in for a secret in logs: "md5:" + 8 hex digits.
    static std::string Fingerprint(std::string_view secret);

    // Forgets what the file and the command line gave, before a player loads
    // them anew for a run of its own.
    static void Clear();
};
