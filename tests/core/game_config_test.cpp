/*
 * Checks the version record and the configuration around it: conversion between code, main and sub
 * numbers and text, the JSON form, the version request URL and the GHelper accessors. The URL is
 * assembled at the time of the call from the running version, the platform, the server time and
 * two optional fields, so its test changes these one after another and compares the whole text.
 * The fixture resets the clock and the platform, which are process-wide, and takes a fresh
 * services root for the configuration. The plain VersionInfo tests need none of this.
 */
#include "core/game_config.h"

#include <gtest/gtest.h>

#include "core/ghelper_config.h"
#include "engine/application.h"
#include "engine/services.h"
#include "support/test_env.h"
#include "util/ghelper.h"

using testing_support::LogCapture;
using VersionInfo = GameConfig::VersionInfo;

namespace {

// Reset runs before and after each test: the clock set by SetClock and the server offset would
// otherwise reach tests that expect the real time.
class GameConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        GHelper::Reset();
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    }
    void TearDown() override {
        GHelper::Reset();
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    }
    // Device clock at the given universal second with the local zone's offset.
    static void SetClock(int64_t utcSeconds, int64_t offsetSeconds) {
        // The numbers are captured by value because the clock is read long after SetClock has
        // returned.
        GHelper::SetDeviceClock([=] {
            GHelper::DeviceTime t;
            t.utc = std::chrono::system_clock::time_point(std::chrono::seconds(utcSeconds));
            t.utcOffset = std::chrono::seconds(offsetSeconds);
            return t;
        });
    }

    engine::Services services_;  // the configuration of a fresh process
};

}  // namespace

TEST(VersionInfo, CodesAndTexts) {
    // A code is main * 10000 + sub, and the text splits main again by 100. 1001009 gives main 100
    // and sub 1009; 100 / 100 is 1 and 100 % 100 is 0, hence "1.0.1009". A sub number above 9999
    // would run into main.
    struct Case {
        int32_t code;
        int32_t main, sub;
        const char* text;
    } cases[] = {
        {1001009, 100, 1009, "1.0.1009"},
        {1050003, 105, 3, "1.5.3"},  // main 105 is 1.5, not 1.05
        {0, 0, 0, "0.0.0"},
        {9999, 0, 9999, "0.0.9999"},
        {1230000, 123, 0, "1.23.0"},
        {-1001009, -100, -1009, "-1.0.-1009"},  // integer division truncates toward zero
    };
    for (const auto& c : cases) {
        VersionInfo v(c.code);
        EXPECT_EQ(c.main, v.MainVersion) << c.code;
        EXPECT_EQ(c.sub, v.SubVersion) << c.code;
        EXPECT_EQ(c.text, v.GetVersion()) << c.code;
        // The way back must give the same code, also for the negative one, where -100 * 10000 -
        // 1009 is -1001009.
        EXPECT_EQ(c.code, v.GetVersionCode()) << c.code;
        EXPECT_EQ(VersionInfo(c.main, c.sub), v);
    }
}

TEST(VersionInfo, InitResetsEveryField) {
    VersionInfo v(105, 3);
    // Each field is moved off its default first, so that one forgotten by Init shows up in the
    // comparison. A new field belongs here too.
    v.ManifestChecksumGroup = {1, 2};
    v.ResRoot = v.ApkUrl = v.IpaUrl = v.Env = v.VersionJson = v.BootSpecial = "x";
    v.ForceUpgrade = true;
    v.Init();
    EXPECT_EQ(VersionInfo(), v);
}

TEST_F(GameConfigTest, StartsWithTheBuildVersion) {
    EXPECT_EQ(100, GameConfig::version().MainVersion);
    EXPECT_EQ(1009, GameConfig::version().SubVersion);
    EXPECT_EQ("version", GameConfig::identify());
    EXPECT_EQ("", GameConfig::channel());
    // No version data exists until something sets it, which is distinct from data with default
    // values.
    EXPECT_FALSE(GameConfig::versionData().has_value());
}

TEST_F(GameConfigTest, VersionRequestUrl) {
    // The server time is the device's local reading plus the server offset.
    SetClock(1700000000, 3600);
    EXPECT_EQ("https://gateway.salvo.example/api/ver/get2?ver=1.0.1009&udid=JnouJgywDksGgxjpvfBghxt&os=android"
              "&time=1700003600",
              GameConfig::MakeVersionRequestUrl());

    // The offset adds to the local reading: 1700000000 + 3600 - 3605 = 1699999995.
    GHelper::SetServerTimeOffset(-3605);
    engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
    // Force and channel are appended only when they are not empty, in this order, behind the time.
    GameConfig::versionRequestForce() = "1";
    GameConfig::channel() = "gp";
    EXPECT_EQ("https://gateway.salvo.example/api/ver/get2?ver=1.0.1009&udid=JnouJgywDksGgxjpvfBghxt&os=ios"
              "&time=1699999995&force=1&channel=gp",
              GameConfig::MakeVersionRequestUrl());

    // Clearing the text drops the whole "&force=" part rather than sending it empty.
    GameConfig::versionRequestForce().clear();
    GameConfig::version() = VersionInfo(1050003);
    EXPECT_EQ("https://gateway.salvo.example/api/ver/get2?ver=1.5.3&udid=JnouJgywDksGgxjpvfBghxt&os=ios"
              "&time=1699999995&channel=gp",
              GameConfig::MakeVersionRequestUrl());
}

TEST_F(GameConfigTest, PlatformFolders) {
    using engine::RuntimePlatform;
    const std::pair<RuntimePlatform, const char*> cases[] = {
        {RuntimePlatform::Android, "android"},   {RuntimePlatform::IPhonePlayer, "ios"},
        {RuntimePlatform::OSXPlayer, "osx"},     {RuntimePlatform::WindowsPlayer, "windows"},
        {RuntimePlatform::LinuxPlayer, "linux"},
    };
    for (const auto& [platform, folder] : cases) {
        engine::Application::SetPlatform(platform);
        EXPECT_EQ(folder, GameConfig::PlatformFolder());
    }
}

TEST_F(GameConfigTest, GHelperAccessorsReadTheConfiguration) {
    EXPECT_EQ("1.0.1009", GHelperConfig::GameVersion());
    EXPECT_EQ(1001009, GHelperConfig::GameVersionCode());
    // The accessors must follow each change made here, so they may not keep a copy from the first
    // read. The code 1050007 splits into 105 and 7, read as "1.5.7".
    GameConfig::version().SetVersionCode(1050007);
    GameConfig::version().VersionJson = "{}";
    GameConfig::version().Env = "test";
    GameConfig::channel() = "gp";
    GameConfig::identify() = "beta";
    GameConfig::locale() = "CN";
    EXPECT_EQ("1.5.7", GHelperConfig::GameVersion());
    EXPECT_EQ(1050007, GHelperConfig::GameVersionCode());
    EXPECT_EQ("{}", GHelperConfig::GameVersionJson());
    EXPECT_EQ("test", GHelperConfig::GameEnv());
    EXPECT_EQ("gp", GHelperConfig::GameChannel());
    EXPECT_EQ("beta", GHelperConfig::GameIdentify());
    EXPECT_EQ("CN", GHelperConfig::Locale());
}

TEST(VersionInfoJson, RoundTripAndAbsentKeysKeepDefaults) {
    VersionInfo v(1050003);
    // 4294967295 is the largest uint32_t; it would turn negative or be refused if the JSON path
    // went through a signed 32-bit number.
    v.ManifestChecksumGroup = {4294967295u, 7};
    v.ResRoot = "https://cdn.example/res/";
    v.ApkUrl = "https://store/apk";
    v.IpaUrl = "https://store/ipa";
    v.Env = "prod";
    v.VersionJson = R"({"a":"b"})";
    v.ForceUpgrade = true;
    v.BootSpecial = "winter";
    EXPECT_EQ(v, VersionInfo::FromJson(v.ToJson()));

    // A null counts as absent, and a nested group is filled key by key: "ios" becomes 9 while
    // "android" keeps its default.
    auto partial = VersionInfo::FromJson(R"({"MainVersion": 101, "ManifestChecksumGroup": {"ios": 9}, "Env": null})");
    ASSERT_TRUE(partial);
    VersionInfo expected(101, 0);
    expected.ManifestChecksumGroup.ios = 9;
    EXPECT_EQ(expected, *partial);
}

TEST(VersionInfoJson, WrongTypesKeepDefaultsWithOneErrorEach) {
    LogCapture log;
    // Five fields are wrong: text for a number, a number past the int32_t range, 1 for a bool, a
    // negative checksum and a number for text. Each costs one error and keeps its default, while
    // the valid "Env" still applies, so one bad field does not lose the record.
    auto v = VersionInfo::FromJson(R"({"MainVersion": "100", "SubVersion": 4294967296, "ForceUpgrade": 1,
                                       "ManifestChecksumGroup": {"android": -1}, "ResRoot": 5, "Env": "ok"})");
    ASSERT_TRUE(v);
    VersionInfo expected;
    expected.Env = "ok";
    EXPECT_EQ(expected, *v);
    EXPECT_EQ(5u, log.Errors().size());

    log.Clear();
    // A root that is no object and a text that does not parse both yield no record at all, with
    // one error each.
    EXPECT_FALSE(VersionInfo::FromJson("[1]"));
    EXPECT_FALSE(VersionInfo::FromJson("{"));
    EXPECT_EQ(2u, log.Errors().size());
}

TEST(VersionInfoJson, DeeplyNestedRecordIsRefusedWithOneError) {
    testing_support::LogCapture log;
    EXPECT_FALSE(GameConfig::VersionInfo::FromJson(
        testing_support::NestedJson(testing_support::kDeepNesting, R"({"MainVersion":1,"Env":)", "}")));
    // The depth limit must stop the parse with a single line, not one for each level it unwinds.
    EXPECT_EQ(1u, log.Errors().size());
    EXPECT_TRUE(log.Contains("nesting deeper than")) << log.All().front();
}

// A surrogate escape without its partner has no UTF-8 form: the record is refused
// as damaged, whichever half it is, instead of keeping bytes no writer takes back.
TEST(VersionInfoJson, UnpairedSurrogateEscapeIsRefusedWithOneError) {
    // In turn: a low half alone, a high half followed by a letter, a low half inside a key, and a
    // full pair with an extra low half behind it. The third shows that keys are checked as well as
    // values.
    for (const char* text : {R"({"IpaUrl":"a\udddd"})", R"({"Env":"\ud800x"})", R"({"\udc00":1})",
                             R"({"ResRoot":"\udbff\udc00\udc00"})"}) {
        testing_support::LogCapture log;
        EXPECT_FALSE(VersionInfo::FromJson(text)) << text;
        EXPECT_EQ(1u, log.Errors().size()) << text;
    }
    // A proper pair is joined: 0x10000 + (0xD83D - 0xD800) * 0x400 + (0xDE00 - 0xDC00) = 0x1F600,
    // which takes four bytes in UTF-8.
    auto paired = VersionInfo::FromJson(R"({"Env":"\ud83d\ude00"})");
    ASSERT_TRUE(paired);
    EXPECT_EQ("\xF0\x9F\x98\x80", paired->Env);
    EXPECT_EQ(paired, VersionInfo::FromJson(paired->ToJson()));
}
