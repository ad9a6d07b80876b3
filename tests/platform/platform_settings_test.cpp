/*
 * Feeds text overrides into the application settings and checks the platform settings built from
 * them. A well-formed value replaces the built-in one, while a malformed or out-of-range one
 * leaves the built-in value and logs an error. A default-constructed PlatformSettings serves as
 * the reference for what the build holds, so the tests need not repeat those values. Overrides are
 * entered before the settings are read through Current() or FromAppSettings().
 */
#include "platform/platform_settings.h"

#include "core/app_settings.h"
#include "platform_fixture.h"

using namespace platform_test;

class PlatformSettingsTest : public PlatformTest {};

TEST_F(PlatformSettingsTest, DeploymentValuesReplaceTheBuildValuesWhenWellFormed) {
    const PlatformSettings build;
    AppSettings::Override("platform.crashReportingAppId", "0123456789");
    AppSettings::Override("platform.attributionAppToken", "Not-A-Token!");  // malformed
    AppSettings::Override("platform.attributionRevenueEventToken", "zz99aa");
    AppSettings::Override("platform.desktop.rewarded.fill", "false");
    AppSettings::Override("platform.desktop.rewarded.revenue", "0.5");
    AppSettings::Override("platform.desktop.country", "JP");
    // Current() returns shared settings that last until PlatformServices::Reset(), so they are
    // first read once all the overrides are in.
    auto& s = PlatformSettings::Current();
    EXPECT_EQ("0123456789", s.crashReportingAppId);
    EXPECT_EQ(build.attributionAppToken, s.attributionAppToken);
    EXPECT_EQ("zz99aa", s.attributionRevenueEventToken);
    EXPECT_EQ(build.adSdkKey, s.adSdkKey);
    EXPECT_FALSE(s.rewarded.fill);
    EXPECT_DOUBLE_EQ(0.5, s.rewarded.revenue);
    // Only the rewarded fill was overridden; the interstitial one has its own value.
    EXPECT_TRUE(s.interstitial.fill);
    EXPECT_EQ("JP", s.country);
    ASSERT_EQ(1u, log_.Errors().size());
    EXPECT_NE(std::string::npos, log_.Errors()[0].find("platform.attributionAppToken"));
    EXPECT_EQ(std::string::npos, log_.Errors()[0].find("Not-A-Token!")) << "secrets are logged as fingerprints";
}

TEST_F(PlatformSettingsTest, BuildValuesHaveTheirServicesForms) {
    const PlatformSettings s;
    EXPECT_EQ(10u, s.crashReportingAppId.size());
    EXPECT_EQ(86u, s.adSdkKey.size());
    EXPECT_EQ(12u, s.attributionAppToken.size());
    EXPECT_EQ(6u, s.attributionRevenueEventToken.size());
}

// The simulated expansion-file sizes are byte counts the progress reports as
// 64-bit integers: beyond 2^53 (or below 1) is one line and the build value.
TEST_F(PlatformSettingsTest, ExpansionSizesOutsideTheirRangeKeepTheBuildValues) {
    const PlatformSettings build;
    // 1e30 is a well-formed number, so it is the range that refuses it, not the parsing.
    AppSettings::Override("platform.desktop.obb.totalBytes", "1e30");
    AppSettings::Override("platform.desktop.obb.bytesPerSecond", "0");
    const PlatformSettings s = PlatformSettings::FromAppSettings();
    EXPECT_DOUBLE_EQ(build.obbTotalBytes, s.obbTotalBytes);
    EXPECT_DOUBLE_EQ(build.obbBytesPerSecond, s.obbBytesPerSecond);
    ASSERT_EQ(2u, log_.Errors().size());
    EXPECT_NE(std::string::npos, log_.Errors()[0].find("\"platform.desktop.obb.totalBytes\" is 1e30"));
    // 2^53 itself is still accepted. FromAppSettings() builds the settings anew, so the second
    // override of this key takes effect.
    AppSettings::Override("platform.desktop.obb.totalBytes", "9007199254740992");
    EXPECT_DOUBLE_EQ(9007199254740992.0, PlatformSettings::FromAppSettings().obbTotalBytes);
}
