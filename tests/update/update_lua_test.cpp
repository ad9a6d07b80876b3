// The manifest from scripts: lookups on a small manifest, records read and
// written as fields, enumerations, bundle rules, saving and diffs.
#include <gmock/gmock.h>

#include <filesystem>

#include "core/run.h"
#include "engine/services.h"
#include "lua/lua_env.h"
#include "manifest/manifest_fixture.h"
#include "update/updater.h"

using namespace manifest_test;

namespace {

using ::testing::HasSubstr;

// Two packs (one depending on the other), a script file, a scene, a sprite pack and a rule.
constexpr const char* kManifest = R"({
  "packs": [
    {"name": "ui", "checksum": 11, "location": 2, "cacheType": 1, "packageType": 0, "compressionType": 0,
     "size": 100, "files": ["ui/main.prefab", "ui/icons/gun.png"], "dependencies": ["common"]},
    {"name": "common", "checksum": 12, "location": 2, "cacheType": 2, "packageType": 1, "compressionType": 1,
     "size": 50, "files": ["common/font.ttf"], "dependencies": []}
  ],
  "files": [{"name": "files/main.lua", "checksum": 13, "location": 1, "cacheType": 0, "packageType": 0,
             "compressionType": 0, "size": 9}],
  "scenes": [{"name": "Battle", "bundle": "scenes", "checksum": 14, "location": 2, "cacheType": 0,
              "packageType": 0, "compressionType": 0, "size": 7}],
  "spritePacks": [{"name": "icons", "realName": "ui/icons.spriteatlas", "packable": ["ui/icons"], "checksum": 15,
                   "location": 2, "cacheType": 0, "packageType": 0, "compressionType": 0, "size": 3}],
  "bundleRules": [{"directory": "ui/", "rule": 1, "_rule": "PackToRootFolder"}]
})";

// Fixture for the script tests: each test gets its own Lua state whose global `manifest` is the
// same instance the C++ side reaches through `manifest()`, filled from kManifest. Tests can
// therefore write on one side and check on the other.
class UpdateLuaTest : public ManifestTest {
protected:
    // The order matters: the JSON has to be on disk before the script calls Initialize, which
    // loads it. A fatal assertion here makes googletest skip the test body, so no test runs
    // against an empty manifest.
    void SetUp() override {
        ManifestTest::SetUp();
        dir_.Write("data/manifest", kManifest);
        env = std::make_unique<lua::LuaEnv>();
        // Two Lua statements on one line; the grammar needs no separator between them. `manifest`
        // is deliberately not `local`, because each later DoString is its own chunk and sees only
        // globals.
        auto init = env->DoString("manifest = XManifest.Instance manifest:Initialize()");
        ASSERT_TRUE(init.ok) << init.error;
    }
    // The Lua state is destroyed first, while what the base fixture set up still exists, since
    // script values may refer to manifest entries.
    void TearDown() override {
        env.reset();
        ManifestTest::TearDown();
    }
    // Runs a chunk that must return a boolean. A script error is reported here with its Lua
    // message, but not fatally, so the caller still has to test the returned value.
    bool Check(const std::string& code) {
        auto r = env->DoString<bool>(code);
        EXPECT_TRUE(r.ok) << r.error;
        return r.value;
    }
    testing_support::LogCapture log;
    std::unique_ptr<lua::LuaEnv> env;
    engine::Services services_;  // no update has run
};

// The expected values come from kManifest, with its raw numbers read back as enumeration names.
TEST_F(UpdateLuaTest, LookupsFromScripts) {
    // Find takes the asset path without its extension: 'ui/main' finds ui/main.prefab, while the
    // full file name gives nil. The pack itself has location 2 (Streaming), yet the result says
    // Bundle, because it describes the asset inside the pack.
    EXPECT_TRUE(Check(R"(
        local info = manifest:Find('ui/main')
        return info.bundle == 'ui' and info.location == XManifest.Location.Bundle
            and info.fullName == 'ui/main.prefab' and manifest:Find('ui/main.prefab') == nil
    )"));
    // Lists reach scripts as 1-based, so files[2] is the second name in the JSON. An unknown pack
    // is nil, not an error.
    EXPECT_TRUE(Check(R"(
        local ui = manifest:GetPack('ui')
        return ui.files[2] == 'ui/icons/gun.png' and ui.dependencies[1] == 'common' and ui.checksum == 11
            and ui.cacheType == XManifest.CacheType.InScene and ui.type == XManifest.EntryType.Pack
            and not ui:NoBundle() and manifest:GetPack('nope') == nil and #manifest:GetPacks() == 2
    )"));
    // Sprites are matched by folder: 'icons' lists the packable 'ui/icons', which covers
    // ui/icons/gun.png but not ui/other/gun.png.
    EXPECT_TRUE(Check(R"(
        local common = manifest:GetPack('common')
        return common.packageType == XManifest.PackageType.Package1
            and common.compressionType == XManifest.CompressionType.Zip
            and manifest:GetFile('files/main.lua').location == XManifest.Location.Data
            and manifest:GetScene('Battle').bundle == 'scenes'
            and manifest:GetSpritePack('icons').realName == 'ui/icons.spriteatlas'
            and manifest:FindPackBySprite('ui/icons/gun.png').name == 'icons'
            and manifest:FindPackBySprite('ui/other/gun.png') == nil
    )"));
    // Compared with the C++ answer instead of a literal, so this checks the binding and leaves the
    // naming scheme free to change.
    auto abName = env->DoString<std::string>("return manifest:GetABNameByPath('ui/panel/a.prefab')");
    ASSERT_TRUE(abName.ok) << abName.error;
    EXPECT_EQ(abName.value, manifest().GetABNameByPath("ui/panel/a.prefab").value());
    EXPECT_TRUE(Check("return manifest:GetBundleRules()[1].rule == BundlePackRuleDefine.PackToRootFolder"));
}

TEST_F(UpdateLuaTest, ScriptWritesReachTheSavedManifest) {
    ASSERT_TRUE(Check(R"(
        local ui = manifest:GetPack('ui')
        ui.location = XManifest.Location.Data
        ui.dependencies = {}
        return manifest:Save()
    )"));
    // Parsed again from disk, which proves that the field writes changed the native entry and not
    // just a Lua copy.
    auto saved = M::XManifestInfo::Parse(testing_support::ReadFile(DataFile("manifest")));
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->packs.size(), 2u);
    EXPECT_EQ(saved->packs[0]->location, M::Location::Data);
    EXPECT_TRUE(saved->packs[0]->dependencies.empty());

    ASSERT_TRUE(Check("return manifest:Save(nil, true)"));
    EXPECT_THAT(testing_support::ReadFile(DataFile("manifest")), HasSubstr("\n"));
    // The chunk returns true by itself; the effect of DeleteLocal is checked by the missing file
    // and the log line below.
    EXPECT_TRUE(Check("manifest:DeleteLocal() return true"));
    EXPECT_FALSE(std::filesystem::exists(DataFile("manifest")));
    EXPECT_TRUE(log.Contains("[XManifest.DeleteLocal] "));
}

TEST_F(UpdateLuaTest, LookupKeysOfHeldEntriesChangeOnlyByRemoveAndAdd) {
    // Writing `name` or `files` of an entry the manifest holds raises no Lua error: the write is
    // logged and dropped. Otherwise the lookup tables would still point at the old keys.
    EXPECT_TRUE(Check(R"(
        local ui = manifest:GetPack('ui')
        ui.name = 'renamed'
        ui.files = {'other/x.prefab'}
        return ui.name == 'ui' and #ui.files == 2 and manifest:GetPack('ui') == ui
    )"));
    // One line for `name` and one for `files`.
    EXPECT_EQ(log.Count("is a lookup key"), 2);
    // Once removed, the entry is free to change, and Add indexes it under its new keys:
    // 'hud/bar.prefab' is then found as 'hud/bar'.
    EXPECT_TRUE(Check(R"(
        local ui = manifest:GetPack('ui')
        manifest:Remove(ui)
        ui.name = 'hud'
        ui.files = {'hud/bar.prefab'}
        manifest:Add(ui)
        local fresh = XManifest.File()
        fresh.name = 'files/extra.lua'
        fresh.location = XManifest.Location.Data
        manifest:Add(fresh)
        return manifest:GetPack('ui') == nil and manifest:Find('hud/bar').bundle == 'hud'
            and manifest:Find('files/extra').location == XManifest.Location.Data
    )"));
    // The log is not cleared in between, so an unchanged 2 means that none of the writes above was
    // refused.
    EXPECT_EQ(log.Count("is a lookup key"), 2);
    ASSERT_NE(manifest().GetPack("hud"), nullptr);
}

TEST_F(UpdateLuaTest, EnumerationsRulesAndDiffs) {
    // Literal numbers on purpose: manifests store these enumerations as integers, so a renumbered
    // one would misread existing files.
    const std::vector<std::pair<std::string, int>> cases = {
        {"XManifest.Location.Streaming", 2},    {"XManifest.EntryType.SpritePack", 4},
        {"XManifest.CacheType.AllTime", 2},     {"XManifest.PackageType.Package3", 3},
        {"XManifest.CompressionType.Zip", 1},   {"BundlePackRuleDefine.DoNotPack", 3},
        {"Updater.UpdateStage.Finish", 10},     {"Updater.UpdateStage.Unknow", 13},
        {"Updater.UpdateFlag.Resource", 2},     {"XManifest.BundleDefaultCacheType", 2},
    };
    for (const auto& [expr, value] : cases) {
        SCOPED_TRACE(expr);
        EXPECT_EQ(env->DoString<int>("return " + expr).value, value);
    }
    EXPECT_EQ(env->DoString<std::string>("return XManifest.name").value, "manifest");
    auto packPath = env->DoString<std::string>("return Updater.GetResourceFullPath(manifest:GetPack('ui'))");
    EXPECT_EQ(packPath.value, Updater::GetResourceFullPath(*manifest().GetPack("ui")));
    // Must run before the state is changed below, as it checks the values scripts see when no
    // update has run.
    EXPECT_TRUE(Check("return Updater._newVersion == nil and Updater.HTTPTIMEOUT == 5 and not Updater.success"));
    // The specified spelling only; the C++ one stays out of the scripts' way.
    EXPECT_TRUE(Check("return Updater.UpdateStage.Unknown == nil and Updater.MAX_RETRY_ENTRY_COUNT == 2"));
    // The fields scripts read follow the update's state.
    Updater::state().success = true;
    Updater::state().flag = Updater::UpdateFlag::Resource;
    EXPECT_TRUE(Check("return Updater.success and Updater.flag_ == Updater.UpdateFlag.Resource"));
    // Ending the run resets the update state, and scripts see it at once because the fields are
    // read live.
    core::EndRun();
    EXPECT_TRUE(Check("return not Updater.success and Updater.flag_ == Updater.UpdateFlag.None"));
    Updater::_newVersion().emplace().ResRoot = "https://cdn.example/res/android";
    EXPECT_TRUE(Check("return Updater._newVersion.ResRoot == 'https://cdn.example/res/android'"));
    EXPECT_TRUE(Check(R"(
        local t, stages = XManifest.CacheType, Updater.UpdateStage
        return t.None == 0 and t.InScene == 1 and t.AllTime == 2 and stages.DownloadRes == 5
    )"));

    // The constructor completes 'ui' to 'ui/', but leaves an empty directory empty.
    auto ruleName = env->DoString<std::string>(R"(
        local rule = BundlePackRule('ui', BundlePackRuleDefine.PackOneByOne)
        assert(rule.directory == 'ui/' and BundlePackRule().directory == '')
        return BundlePackRule.CalculateBundleNameByPath('ui/a/b.png', {rule})
    )");
    ASSERT_TRUE(ruleName.ok) << ruleName.error;
    EXPECT_EQ(ruleName.value, BundlePackRule::CalculateBundleNameByPath(
                                  "ui/a/b.png", {BundlePackRule("ui", BundlePackRuleDefine::PackOneByOne)}));

    std::string newer = kManifest;
    // The 14 characters are exactly `"checksum": 11`, which occurs only in the 'ui' pack, so the
    // two manifests differ in that one entry.
    newer.replace(newer.find("\"checksum\": 11"), 14, "\"checksum\": 21");
    // Handed over as a global, which avoids quoting JSON inside Lua source.
    env->SetGlobal("newer", newer);
    // `local` is a reserved word in Lua, hence changed['local']. If no diff names 'ui', `changed`
    // stays an empty table and the `and` chain stops at its type, giving false instead of an index
    // error.
    EXPECT_TRUE(Check(R"(
        local info = XManifest.XManifestInfo.Parse(newer)
        local diff = manifest:GenerateManifestDiff(info)
        local changed = {}
        for _, d in ipairs(diff) do if d.remote.name == 'ui' then changed = d end end
        return changed.type == XManifest.EntryType.Pack and changed['local'].checksum == 11
            and changed.remote.checksum == 21 and XManifest.XManifestInfo.Parse('not json') == nil
    )"));
}

// The driver's operations from scripts: version records, comparisons, the speed average.
TEST_F(UpdateLuaTest, DriverOperationsFromScripts) {
    // Same main version with the sub version one higher asks for a resource update; an equal
    // version asks for nothing.
    EXPECT_TRUE(Check(R"(
        local v = GameConfig.VersionInfo.New(GameConfig.version.MainVersion, GameConfig.version.SubVersion + 1)
        return Updater.CompareVersion(v) == Updater.UpdateFlag.Resource
            and Updater.CompareVersion(GameConfig.version) == Updater.UpdateFlag.None
    )"));
    EXPECT_TRUE(Check("Updater.SaveLocalVersion(1234567) return PrefsHelper.GetInt('Version', 0) == 1234567"));
    EXPECT_TRUE(Check("return Updater.IsUpgradeIgnored() == true")) << "no new version record, so no ApkUrl";
    // The index is 0-based as in C++, so sample 0 lands in list[1]. The average divides by all 3
    // slots, unused zeros included: (2 + 0 + 0) / 3. The changed list comes back as a second
    // result.
    EXPECT_TRUE(Check(R"(
        local average, list = Updater.CalDownloadAverage(0, 3, {0, 0, 0}, 2.0)
        return math.abs(average - 2 / 3) < 1e-6 and #list == 3 and list[1] == 2.0
    )"));
    EXPECT_TRUE(Check("return Updater.getNewVersionFatChecksum() == 0"));
}

}  // namespace
