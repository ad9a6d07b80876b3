/*
 * Pins down the pure naming rules of the packer: which paths and resource names it accepts, how a
 * version becomes a number, and how modules, assets and bundles get their names. The tests share
 * no state and touch no files. Refusals come back as an empty result, so a valid zero stays
 * distinct from a failure.
 */
#include "pack/pack_names.h"

#include <gtest/gtest.h>

namespace {

TEST(PackNames, SafeRelativePaths) {
    struct Case {
        const char* path;
        bool safe;
    };
    // Dots inside a name are fine. Refused are empty, "." and ".." segments, a leading or trailing
    // slash, backslashes, colons and control characters.
    const Case cases[] = {
        {"a", true},           {"ui/icons/a.png", true}, {"files/fad58de7", true}, {"a.b/c", true},
        {"", false},           {"/etc/passwd", false},   {"a/../b", false},        {"..", false},
        {"a/./b", false},      {"a//b", false},          {"a/", false},            {"a\\b", false},
        {"C:/x", false},       {"a\nb", false},          {"a\x7f", false},
    };
    for (const Case& c : cases) EXPECT_EQ(pack::IsSafeRelativePath(c.path), c.safe) << c.path;
}

TEST(PackNames, ReservedNames) {
    EXPECT_TRUE(pack::ReservedName("manifest", false));
    EXPECT_FALSE(pack::ReservedName("my file.txt", false));  // built in only: never fetched
    for (const char* name : {"manifest", "manifest.tmp", "preferences", "bundle/x", "act_cache/a.zip", "a.json.temp",
                             "my file.txt", "a?b", "a#b", "100%.txt", "a*b"})
        EXPECT_TRUE(pack::ReservedName(name, true)) << name;
    for (const char* name : {"files/fad58de7366495db4650cfefac2fcd61", "data/welcome.txt", "bundles/a", "a+b.json"})
        EXPECT_FALSE(pack::ReservedName(name, true)) << name;
}

// The code is MAJOR * 1000000 + MINOR * 10000 + SUB, so 1.5.3 gives 1000000 + 50000 + 3. MINOR 100
// or SUB 10000 would spill into the next field: 1.100.0 would equal 2.0.0.
TEST(PackNames, VersionCodes) {
    EXPECT_EQ(pack::ParseVersionCode("1.0.1010"), 1001010);
    EXPECT_EQ(pack::ParseVersionCode("1.5.3"), 1050003);
    EXPECT_EQ(pack::ParseVersionCode("0.0.0"), 0);
    for (const char* bad : {"", "1.0", "1.0.1010.1", "1.100.0", "1.0.10000", "1.-1.0", "a.b.c", "1..2", "99999.0.0"})
        EXPECT_FALSE(pack::ParseVersionCode(bad)) << bad;
}

TEST(PackNames, LuaModulesAndKeys) {
    EXPECT_EQ(pack::LuaModuleOf("main.lua"), "main");
    EXPECT_EQ(pack::LuaModuleOf("game/ui/login.lua"), "game.ui.login");
    EXPECT_FALSE(pack::LuaModuleOf("README.md"));
    EXPECT_FALSE(pack::LuaModuleOf(".lua"));
    EXPECT_EQ(pack::LuaAssetName("main"), "files/fad58de7366495db4650cfefac2fcd61");
    EXPECT_EQ(pack::LuaAssetName("game.ui.login"), pack::LuaAssetName("game/ui/login"));

    // Only the last extension goes, and a dot in a folder name does not count as one.
    EXPECT_EQ(pack::FastIndexKey("config/a.asset"), "config/a");
    EXPECT_EQ(pack::FastIndexKey("a.b/c"), "a.b/c");
    EXPECT_EQ(pack::FastIndexKey("x/s.scene.json"), "x/s.scene");

    EXPECT_EQ(pack::BundleNameFromList("2245023265ae4cf87d02c8b6ba991139"), "2245023265ae4cf87d02c8b6ba991139");
    EXPECT_EQ(pack::BundleNameFromList("config"), "2245023265ae4cf87d02c8b6ba991139");  // MD5 of "config"
}

}  // namespace
