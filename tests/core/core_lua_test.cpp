// GLog, PrefsHelper, Defines and GameConfig as scripts see them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/defines.h"
#include "core/game_config.h"
#include "core/ghelper_config.h"
#include "core/glog.h"
#include "core/prefs_helper.h"
#include "engine/services.h"
#include "support/lua_test.h"
#include "util/log.h"

namespace {

using ::testing::HasSubstr;

// Scripts here store preferences and switch verbose logging off. Both are put back after each
// test, so that a later one does not start with leftover keys or a silent log.
class BootLua : public testing_support::LuaTest {
protected:
    void TearDown() override {
        PrefsHelper::Clear();
        util::SetVerboseLog(true);
    }
    engine::Services services_;  // Defines and GameConfig as built
};

TEST_F(BootLua, GLogWritesTheScriptsTextAsItStands) {
    // With no further arguments the text is not treated as a format, so "{0}" and even the
    // malformed "{x}" are written unchanged. Setting GLog.Enable to false silences Log and reaches
    // the same switch the C++ side reads.
    Run("GLog.Info('a {0} b'); GLog.LogError('oops {x}'); GLog.Enable = false; GLog.Log('hidden')");
    EXPECT_EQ((std::vector<std::string>{"I: a {0} b", "E: oops {x}"}), log.All());
    EXPECT_FALSE(util::VerboseLogOn());
}

TEST_F(BootLua, Preferences) {
    Run("PrefsHelper.SetInt('ReqNet', 1); PrefsHelper.SetString('Locale', 'en')");
    // One value is written by the script and read from C++, the other read back by a script, so
    // both sides share one store.
    EXPECT_EQ(1, PrefsHelper::GetInt("ReqNet", 0));
    EXPECT_EQ("en", Eval<std::string>("PrefsHelper.GetString('Locale', '')"));
    EXPECT_EQ(7, Eval<int>("PrefsHelper.GetInt('absent', 7)"));
}

TEST_F(BootLua, DefinesWritableFieldsAndConstants) {
    Run("Defines.ProjectCodeName = 'other'; Defines.BundleExtraInfoName = 'x'");
    EXPECT_EQ("other", Defines::ProjectCodeName());
    EXPECT_EQ("x", Defines::BundleExtraInfoName());
    EXPECT_EQ("main", Eval<std::string>("Defines.LuaEntryFileName"));
    // A character constant reaches the script as its number, not as a one-letter string.
    EXPECT_EQ('_', Eval<int>("Defines.ABNameSeparatorChar"));
    // Assigning to a constant raises a script error instead of being silently ignored; DoString
    // hands it back in its result.
    auto r = env.DoString("Defines.LuaEntryFileName = 'x'");
    EXPECT_THAT(r.error, HasSubstr("read-only"));
    EXPECT_EQ(1001009, Eval<int>("GameVersion.code"));
}

TEST_F(BootLua, GameConfigAndVersionInfo) {
    EXPECT_EQ("1.0.1009", Eval<std::string>("GameConfig.version:GetVersion()"));
    Run("GameConfig.version.BootSpecial = 'sp'; GameConfig.version.ManifestChecksumGroup.android = 5");
    EXPECT_EQ("sp", GameConfig::version().BootSpecial) << "the running record itself, not a copy";
    EXPECT_EQ(5u, GameConfig::version().ManifestChecksumGroup.android);
    // A version can be built from its code by calling the class, or from main and sub by New. Main
    // 105 splits into 1 and 5, so 105 and 3 read as "1.5.3".
    EXPECT_EQ(1001009, Eval<int>("GameConfig.VersionInfo(1001009):GetVersionCode()"));
    EXPECT_EQ("1.5.3", Eval<std::string>("GameConfig.VersionInfo.New(105, 3):GetVersion()"));
    EXPECT_EQ(42, Eval<int>("GameConfig.VersionInfo.FromJson('{\"MainVersion\": 42}').MainVersion"));
    // A text that is valid JSON but no object comes back as nil, which a script can test for.
    EXPECT_TRUE(Eval<bool>("GameConfig.VersionInfo.FromJson('[]') == nil"));
    // Assigning the property replaces the whole running record, and C++ sees the new one: 200 *
    // 10000 + 3 = 2000003.
    Run("GameConfig.version = GameConfig.VersionInfo(2000003)");
    EXPECT_EQ(2000003, GameConfig::version().GetVersionCode());
    EXPECT_TRUE(Eval<bool>("GameConfig.versionData == nil"));
    EXPECT_EQ(GameConfig::PlatformFolder(), Eval<std::string>("GameConfig.PlatformFolder()"));
    // The version accessors join util's GHelper table beside its own functions.
    EXPECT_EQ(GHelperConfig::GameVersion(), Eval<std::string>("GHelper.GameVersion()"));
    // Scripts reach this accessor under the spelling GameIndentify, which differs from the C++
    // name; correcting it would break their calls.
    EXPECT_EQ(GHelperConfig::GameIdentify(), Eval<std::string>("GHelper.GameIndentify()"));
    EXPECT_EQ(32, Eval<int>("#GHelper.Get32BitCryptKey('k')"));
}

}  // namespace

namespace {

// Composite formatting over the script's arguments, as the C++ callers get it.
TEST_F(BootLua, GLogFormatsTheScriptsArguments) {
    // With arguments the text follows composite formatting: nil becomes empty text, true becomes
    // "True", and doubled braces give single ones. Halves round away from zero, so 42.25 gives
    // 42.3 and -1.25 gives -1.3, where rounding to even would give 42.2 and -1.2.
    Run(R"(
        GLog.Info('x {0}', 5)
        GLog.Info('{0} {1} {2} {3}', 'a', true, 1.5, nil)
        GLog.LogError('{1}/{0} {{0}}', 1, 2)
        GLog.Info('{0:0.0}%', 42.25)
        GLog.Info('{0:0.0} {1:F1}', 1.25, -1.25)
        GLog.Enable = false
        GLog.Log('hidden {0}', 1)
        GLog.Enable = true
        GLog.Log('shown {0}', 2)
    )");
    EXPECT_EQ((std::vector<std::string>{"I: x 5", "I: a True 1.5 ", "E: 2/1 {0}", "I: 42.3%", "I: 1.3 -1.3",
                                        "I: shown 2"}),
              log.All());
    // A format that is nil is the script's mistake and is raised there, naming the argument.
    EXPECT_THAT(ErrorOf("GLog.Info(nil, 1)"), HasSubstr("bad argument #1"));
}

}  // namespace
