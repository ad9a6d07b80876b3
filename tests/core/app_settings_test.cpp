/*
 * Exercises the settings store from file text to applied configuration: WriteSettings puts JSON in
 * a temporary package root, Load flattens it to dotted keys, the typed getters convert the values,
 * and Apply hands the gateway and app identity to GameConfig and Defines. Overrides sit above the
 * file and outlive a reload. The package root is process-wide, so the fixture saves and restores
 * it, while the services root gives a test its own settings. Tests that count errors clear or
 * create the LogCapture just before the calls they judge, since an earlier line would spoil the
 * count.
 */
#include "core/app_settings.h"

#include <gtest/gtest.h>

#include "core/defines.h"
#include "core/game_config.h"
#include "engine/application.h"
#include "engine/services.h"
#include "support/test_env.h"

using testing_support::LogCapture;
using testing_support::TempDir;

namespace {

class AppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoot_ = engine::Application::DataPath();
        engine::Application::SetPackageRoot(dir_.str());
    }
    void TearDown() override { engine::Application::SetPackageRoot(savedRoot_); }
    void WriteSettings(const std::string& json) const { dir_.Write(AppSettings::kFileName, json); }

    // Settings, Defines and GameConfig start from the build values in each test.
    engine::Services services_;
    TempDir dir_;
    std::string savedRoot_;
};

// Holds one value of each kind the flattening treats differently: nested objects, numbers, a bool,
// an array, a null and plain text. The app id and key are well-formed, so Apply accepts them.
const char* kSample = R"({
  "gateway": {"host": "gw.test.example:8443"},
  "app": {"id": "0123456789abcdef", "key": "ffeeddccbbaa99887766554433221100"},
  "ads": {"interstitial": {"minSeconds": 45, "enabled": true, "weight": 0.25}, "slots": [1, "two"]},
  "unset": null,
  "text": "plain"
})";

}  // namespace

TEST_F(AppSettingsTest, FileFlattensToDottedKeysAndOverridesWin) {
    WriteSettings(kSample);
    ASSERT_TRUE(AppSettings::Load());
    EXPECT_EQ("gw.test.example:8443", AppSettings::GetString("gateway.host", ""));
    EXPECT_EQ(45, AppSettings::GetInt("ads.interstitial.minSeconds", 0));
    EXPECT_TRUE(AppSettings::GetBool("ads.interstitial.enabled", false));
    EXPECT_DOUBLE_EQ(0.25, AppSettings::GetDouble("ads.interstitial.weight", 0));
    // An array is not flattened further: it is kept as compact JSON text, so the space after the
    // comma in the file is gone.
    EXPECT_EQ(R"([1,"two"])", AppSettings::GetString("ads.slots", ""));
    // A null leaves no key behind, and neither does an object: only the values below "ads" have
    // keys.
    EXPECT_FALSE(AppSettings::Has("unset"));
    EXPECT_FALSE(AppSettings::Has("ads"));
    EXPECT_EQ("plain", AppSettings::GetString("text", ""));

    // Overrides win over the file, also over a file loaded after them.
    AppSettings::Override("text", "from command line");
    ASSERT_TRUE(AppSettings::ParseOverride("ads.interstitial.minSeconds=30"));
    // An empty value is still a value: the key exists afterwards, so GetString returns "" and not
    // the default.
    ASSERT_TRUE(AppSettings::ParseOverride("empty="));
    ASSERT_TRUE(AppSettings::Load());
    EXPECT_EQ("from command line", AppSettings::GetString("text", ""));
    EXPECT_EQ(30, AppSettings::GetInt("ads.interstitial.minSeconds", 0));
    EXPECT_EQ("", AppSettings::GetString("empty", "dflt"));
}

TEST_F(AppSettingsTest, TypedGettersFallBackToTheDefault) {
    LogCapture log;
    // The getters below use the defaults -1, true and -1.5, so a field with that value usually
    // means a refused conversion. For "2147483648" the int is one past the int32_t maximum and the
    // bool is not a known word, so both fall back with an error, while the double converts: two
    // errors. "1.5" is refused as an int, not truncated to 1.
    struct Case {
        const char* value;
        int32_t asInt;
        bool asBool;
        double asDouble;
        int errors;  // of the three conversions
    } cases[] = {
        {"12", 12, true, 12.0, 1},       // bool: only 1/0/true/false
        {"1", 1, true, 1.0, 0},
        {"0", 0, false, 0.0, 0},
        {"false", -1, false, -1.5, 2},
        {"2147483648", -1, true, 2147483648.0, 2},
        {"1.5", -1, true, 1.5, 2},
        {" 3", -1, true, -1.5, 3},
        {"", -1, true, -1.5, 3},
    };
    for (const auto& c : cases) {
        AppSettings::Override("k", c.value);
        log.Clear();
        EXPECT_EQ(c.asInt, AppSettings::GetInt("k", -1)) << c.value;
        EXPECT_EQ(c.asBool, AppSettings::GetBool("k", true)) << c.value;
        EXPECT_DOUBLE_EQ(c.asDouble, AppSettings::GetDouble("k", -1.5)) << c.value;
        // The count tells a converted value from a default that happens to be equal, such as the
        // bool of "1", which is true either way.
        EXPECT_EQ(static_cast<size_t>(c.errors), log.Errors().size()) << c.value;
    }
    log.Clear();
    // An absent key gives the default silently; only a value that is present and unusable is an
    // error.
    EXPECT_EQ(9, AppSettings::GetInt("absent", 9));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(AppSettingsTest, MissingFileIsFineAndADamagedOneIsReported) {
    LogCapture log;
    EXPECT_TRUE(AppSettings::Load());
    EXPECT_TRUE(log.Errors().empty());
    const std::string deep = testing_support::NestedJson(testing_support::kDeepNesting, R"({"a":)", "}");
    // An unfinished object, two valid documents whose root is not an object, and nesting too deep
    // to accept. All four must fail the same way.
    for (const std::string& text : {std::string("{"), std::string("[1]"), std::string("\"x\""), deep}) {
        // A good file is loaded first so that there are old values to lose; otherwise the check
        // for "text" would pass even if a failed Load left the previous settings in place.
        WriteSettings(kSample);
        ASSERT_TRUE(AppSettings::Load());
        WriteSettings(text);
        log.Clear();
        EXPECT_FALSE(AppSettings::Load()) << text;
        EXPECT_FALSE(AppSettings::Has("text")) << text;  // nothing half-read
        EXPECT_EQ(1u, log.Errors().size()) << text;
    }
    // An override needs an equals sign and a key before it, though the value after it may be
    // empty.
    EXPECT_FALSE(AppSettings::ParseOverride("no-equals-sign"));
    EXPECT_FALSE(AppSettings::ParseOverride("=value"));
}

TEST_F(AppSettingsTest, ApplySetsGatewayAndAppIdentityAndNeverLogsTheKey) {
    WriteSettings(kSample);
    ASSERT_TRUE(AppSettings::Load());
    // Capturing starts after Load, so the counts below cover the lines of Apply alone.
    LogCapture log;
    AppSettings::Apply();
    EXPECT_EQ("https://gw.test.example:8443/api/ver/get2", GameConfig::versionRequestUrl());
    EXPECT_EQ("0123456789abcdef", Defines::AppID());
    EXPECT_EQ("ffeeddccbbaa99887766554433221100", Defines::AppKey());
    EXPECT_EQ(0, log.Count("ffeeddccbbaa99887766554433221100"));
    // The log identifies the key by its fingerprint, exactly once, so two setups can be compared
    // without showing the key.
    EXPECT_EQ(1, log.Count(AppSettings::Fingerprint("ffeeddccbbaa99887766554433221100")));
    EXPECT_EQ("md5:", AppSettings::Fingerprint("x").substr(0, 4));
    // The prefix takes 4 characters and 8 more follow, whatever the length of the input.
    EXPECT_EQ(12u, AppSettings::Fingerprint("x").size());
}

TEST_F(AppSettingsTest, ApplyWithoutSettingsKeepsTheBuildValues) {
    AppSettings::Apply();
    EXPECT_EQ("https://gateway.salvo.example/api/ver/get2", GameConfig::versionRequestUrl());
    EXPECT_EQ(Defines::kDefaultAppID, Defines::AppID());
    EXPECT_EQ(Defines::kDefaultAppKey, Defines::AppKey());
}

TEST_F(AppSettingsTest, MalformedValuesAreRejectedWithOneErrorEach) {
    const std::string secretLooking = "NOT-A-KEY-but-a-secret-0123456789";
    // Each entry breaks the host[:port] form in its own way: a path and query, a user part, ports
    // below 1 and above 65535, no text, a leading dash, a space. Accepting the first would let the
    // setting change the request path as well as the host.
    const char* hosts[] = {"evil.example/path?x=", "user@host", "host:0", "host:99999", "", "-bad", "a b"};
    for (const char* host : hosts) {
        AppSettings::Override(AppSettings::kGatewayHost, host);
        AppSettings::Override(AppSettings::kAppId, "0123456789ABCDEF");  // upper case
        AppSettings::Override(AppSettings::kAppKey, secretLooking);
        LogCapture log;
        AppSettings::Apply();
        EXPECT_EQ("https://gateway.salvo.example/api/ver/get2", GameConfig::versionRequestUrl()) << host;
        EXPECT_EQ(Defines::kDefaultAppID, Defines::AppID());
        EXPECT_EQ(Defines::kDefaultAppKey, Defines::AppKey());
        // One error each for host, id and key: a bad setting does not stop the checks of the
        // others.
        EXPECT_EQ(3u, log.Errors().size()) << host;
        // A refused key is kept out of the log too, since a mistyped value may still be a real
        // secret.
        EXPECT_EQ(0, log.Count(secretLooking));
    }
}

// Counts and sizes are range-checked: a value outside is one line naming the key,
// and the default stays (a cast would have made 1e30 a bound of 0).
TEST_F(AppSettingsTest, CountsOutsideTheirRangeKeepTheDefault) {
    LogCapture log;
    // The defaults are 5 for the count and 7.0 for the bounded double, and no accepted value
    // equals them, so seeing one means a refusal. "1e3" is accepted as the whole number 1000.
    // 18446744073709551615 is the uint64_t maximum and must come through exactly, which a detour
    // through double would not manage; one more is refused. "2.5" is no count but lies within 1 to
    // 1000.
    struct Case {
        const char* value;
        uint64_t asCount;
        double asBounded;  // within 1..1000
    } const cases[] = {
        {"1048576", 1048576, 7.0},
        {"1e3", 1000, 1000.0},
        {"18446744073709551615", 18446744073709551615ull, 7.0},
        {"1e30", 5, 7.0},
        {"18446744073709551616", 5, 7.0},
        {"-1", 5, 7.0},
        {"2.5", 5, 2.5},
        {"nan", 5, 7.0},
        {"inf", 5, 7.0},
        {"x", 5, 7.0},
    };
    for (const auto& c : cases) {
        AppSettings::Override("k", c.value);
        log.Clear();
        EXPECT_EQ(c.asCount, AppSettings::GetUInt64("k", 5)) << c.value;
        const bool countRefused = log.Errors().size() == 1;
        EXPECT_EQ(countRefused, c.asCount == 5) << c.value;
        if (countRefused) {
            // The error must name the key, so that the line can be found in the settings.
            EXPECT_TRUE(log.Contains("\"k\" is")) << c.value;
        }
        log.Clear();
        EXPECT_DOUBLE_EQ(c.asBounded, AppSettings::GetDouble("k", 7.0, 1.0, 1000.0)) << c.value;
        EXPECT_EQ(log.Errors().size(), c.asBounded == 7.0 ? 1u : 0u) << c.value;
    }
    log.Clear();
    EXPECT_EQ(5u, AppSettings::GetUInt64("absent", 5));
    // The range applies to stored values only: the default 7.0 lies outside 1 to 2 and still comes
    // back without an error.
    EXPECT_DOUBLE_EQ(7.0, AppSettings::GetDouble("absent", 7.0, 1.0, 2.0));
    EXPECT_TRUE(log.Errors().empty());
}
