// The settings file is checked as it is read: a malformed file names its line
// and column and falls back to the build values; a key no subsystem declared is
// one line naming it, and the rest of the file applies.
#include <gtest/gtest.h>

#include "core/app_settings.h"
#include "core/game_config.h"
#include "engine/application.h"
#include "engine/services.h"
#include "support/test_env.h"

namespace {

// The package root belongs to the process, so it is pointed at a temporary folder for one test and
// put back afterwards. Without the restore a later test would look for its files in a deleted
// folder.
class AppSettingsCheck : public ::testing::Test {
protected:
    void SetUp() override {
        savedRoot_ = engine::Application::DataPath();
        engine::Application::SetPackageRoot(dir_.str());
    }
    void TearDown() override { engine::Application::SetPackageRoot(savedRoot_); }
    std::string Path() const { return (dir_.path() / AppSettings::kFileName).string(); }

    engine::Services services_;
    testing_support::TempDir dir_;
    testing_support::LogCapture log_;
    std::string savedRoot_;
};

TEST_F(AppSettingsCheck, MalformedFileNamesLineAndColumnAndKeepsTheBuildHost) {
    dir_.Write(AppSettings::kFileName, "{\n  \"gateway\": {\"host\": \"gw.test.example\"\n}\n");
    EXPECT_FALSE(AppSettings::Load());
    EXPECT_EQ(log_.Errors(), std::vector<std::string>{"[AppSettings] " + Path() +
                                                      ":4:1: Missing a comma or '}' after an object member., build "
                                                      "values used"});
    // The host in the file was readable before the error, yet Apply must not use it: a failed Load
    // contributes nothing.
    AppSettings::Apply();
    EXPECT_EQ(GameConfig::versionRequestUrl(), GameConfig::GatewayUrl(GameConfig::kDefaultGatewayHost));
}

TEST_F(AppSettingsCheck, UnknownKeysAreOneLineEachAndTheRestApplies) {
    dir_.Write(AppSettings::kFileName,
               "{\n  \"gatewy\": {\"host\": \"typo.example\"},\n  \"gateway\": {\"host\": \"gw.test.example\", "
               "\"prot\": 1},\n  \"app\": null\n}\n");
    EXPECT_TRUE(AppSettings::Load());
    EXPECT_EQ(log_.Errors(), (std::vector<std::string>{
                                 "[AppSettings] " + Path() + ":2:3: unknown setting \"gatewy\"",
                                 "[AppSettings] " + Path() + ":3:42: unknown setting \"gateway.prot\"",
                             }));
    EXPECT_EQ(AppSettings::GetString(AppSettings::kGatewayHost, ""), "gw.test.example");
}

TEST_F(AppSettingsCheck, DeclaredFamiliesCoverEveryKeyBelowThem) {
    // The trailing star covers deeper levels too: both "checktest.family.a" and
    // "checktest.family.b.c" pass.
    AppSettings::DeclareKeys({"checktest.family.*"});
    EXPECT_TRUE(AppSettings::Check(R"({"checktest": {"family": {"a": 1, "b": {"c": 2}}}})").empty());
    // "checktest" leads to a declared family and is not reported itself; the finding names the
    // first part that leaves the declared path.
    const auto findings = AppSettings::Check(R"({"checktest": {"famly": 1}})");
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].Format("s.json"), "s.json:1:16: unknown setting \"checktest.famly\"");
    EXPECT_TRUE(findings[0].warning);
}

}  // namespace
