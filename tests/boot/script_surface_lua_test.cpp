// Operations of the scripting host newly reachable from Lua: LuaJson's conversion
// step, the module loader, the extra bundle information records.
#include <gtest/gtest.h>

#include "audio/game_sound.h"
#include "haptics/vibrate_android.h"
#include "manifest/bundle_extra_info.h"
#include "support/lua_test.h"

namespace {

// Drives script-facing operations through Lua and checks the results from Lua and, where there is
// a C++ counterpart, from C++ as well. Scripts passed to Run leave their results in globals, which
// later Eval calls in the same test read back. The sound hook and the vibration settings are
// static C++ state, so those tests write them again before they end.
class ScriptSurface : public testing_support::LuaTest {};

TEST_F(ScriptSurface, ParseTableAndParseValueGivePlainData) {
    // The table t holds itself at index 1, the case a recursive conversion could never finish. It
    // must give nil and a log line, as must the text passed in place of a table.
    Run(R"(
        plain = LuaJson.ParseTable({1, 'a', {x = true, f = print}, 2.5})
        value = LuaJson.ParseValue(print)
        number = LuaJson.ParseValue(7)
        local t = {}; t[1] = t
        cyclic = LuaJson.ParseTable(t)
        notTable = LuaJson.ParseTable('text')
    )");
    EXPECT_EQ(R"([1,"a",{"x":true},2.5])", Eval<std::string>("LuaJson.encode(plain)")) << "functions dropped";
    EXPECT_TRUE(Eval<bool>("value == nil and number == 7 and cyclic == nil and notTable == nil"));
    EXPECT_TRUE(log.Contains("[LuaJson] ParseTable: can't encode a table that contains itself"));
    EXPECT_TRUE(log.Contains("[LuaJson] ParseTable: table expected, got string"));
}

TEST_F(ScriptSurface, ModuleAssetPathsAndMissingModules) {
    // The expected path shows the rule: dots in the module name become plus signs, and the MD5 of
    // that is the file name.
    EXPECT_EQ(Eval<std::string>("'files/' .. GHelper.Md5Sum('a+b+c')"),
              Eval<std::string>("LuaFilePicker.AssetPath('a.b.c')"));
    // Slash and dot spell the same module, so both must lead to one path.
    EXPECT_EQ(Eval<std::string>("LuaFilePicker.AssetPath('a/b')"), Eval<std::string>("LuaFilePicker.AssetPath('a.b')"));
    EXPECT_TRUE(Eval<bool>("LuaFilePicker.Load('no.such.module') == nil"));
}

TEST_F(ScriptSurface, BundleExtraInfoRecords) {
    Run(R"(
        info = BundleExtraCacheInfo.New()
        info.NotCache = {'a', 'b'}
        info.CacheAllTime = {'c'}
        info:ResetCompressToDefault()
        copy = BundleExtraInfoUtils.ArrayToList({'x', 'y'})
        none = BundleExtraInfoUtils.ArrayToList(nil)
    )");
    EXPECT_EQ(2, Eval<int>("#info.NotCache"));
    EXPECT_TRUE(Eval<bool>("info.CacheInScene == nil or #info.CacheInScene == 0"));
    // The compression lists are derived from the cache lists, as the C++ record derives them.
    BundleExtraCacheInfo cpp;
    cpp.NotCache = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"a", "b"});
    cpp.CacheAllTime = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"c"});
    cpp.ResetCompressToDefault();
    // An unset array counts as 0, matching the "or 0" on the Lua side, so unset and empty lists
    // compare equal.
    auto count = [](const BundleNameArray& a) { return a ? static_cast<int>(a->size()) : 0; };
    EXPECT_EQ(count(cpp.NotCompress), Eval<int>("info.NotCompress and #info.NotCompress or 0"));
    EXPECT_EQ(count(cpp.CompressLZ4), Eval<int>("info.CompressLZ4 and #info.CompressLZ4 or 0"));
    EXPECT_EQ(count(cpp.CompressLZMA), Eval<int>("info.CompressLZMA and #info.CompressLZMA or 0"));
    EXPECT_TRUE(Eval<bool>("copy[1] == 'x' and copy[2] == 'y' and none == nil"));
    Run("info.NotCache = nil");
    EXPECT_TRUE(Eval<bool>("info.NotCache == nil"));
}

// GameSound's hook is the manager's way in: scripts can call it and put their own in.
TEST_F(ScriptSurface, GameSoundPlayHookIsReachable) {
    // Play is shared by the whole process, and the script's replacement belongs to this test's Lua
    // environment, so the earlier hook is kept and put back at the end.
    auto saved = GameSound::Play;
    Run(R"(
        heard = {}
        GameSound.Play = function(define) heard[#heard + 1] = define end
        GameSound.Play('click')
    )");
    EXPECT_TRUE(Eval<bool>("#heard == 1 and heard[1] == 'click'"));
    EXPECT_TRUE(GameSound::Play);
    // The expectation above does not stop the test, so an empty hook must not be called here.
    if (GameSound::Play) GameSound::Play("from_cpp");
    EXPECT_TRUE(Eval<bool>("heard[2] == 'from_cpp'"));
    GameSound::Play = saved;
}

TEST_F(ScriptSurface, VibrateAndroidTakesItsParametersFromScripts) {
    // Five durations come first, then five amplitudes: 55 is the fifth value and arrives as
    // SoftDuration, 2 is the seventh and arrives as MediumAmplitude.
    Run("VibrateAndroid.SetVibrateParams(11, 22, 33, 44, 55, 1, 2, 3, 4, 5)");
    EXPECT_EQ(VibrateAndroid::LightDuration(), 11);
    EXPECT_EQ(VibrateAndroid::SoftDuration(), 55);
    EXPECT_EQ(VibrateAndroid::MediumAmplitude(), 2);
    EXPECT_EQ(VibrateAndroid::SoftAmplitude(), 5);
    // Writes a full set again, so the small test values do not stay behind for later tests.
    VibrateAndroid::SetVibrateParams(20, 40, 80, 20, 80, 20, 120, 255, 255, 40);
}

}  // namespace
