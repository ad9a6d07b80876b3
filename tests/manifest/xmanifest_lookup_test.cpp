/*
 * Tests how the manifest answers questions once it is filled: which asset a path leads to, which
 * sprite pack covers an image, and which bundle name a path gets. Entries are added through the
 * fixture's helpers, and the order of the calls is often what is being tested, since it decides
 * which record wins. How an entry is added matters too: a typed pointer also feeds the path index,
 * while a pointer to the base Entry does not. The closing tests cover free functions that sort
 * packs by name lists and map platforms to folders and URLs.
 */
#include <gtest/gtest.h>

#include "manifest_fixture.h"

using namespace manifest_test;
using testing_support::LogCapture;

namespace {

// For a key that should not be found the remaining fields are ignored, because the loop moves on
// before comparing them.
struct FindCase {
    std::string key;
    bool found;
    M::Location location = M::Location::Resource;
    std::optional<std::string> bundle;
    std::string fullName;
};

// Fills the manifest with keys that collide on purpose. Both cfg/a.json and cfg/a.asset shorten to
// cfg/a, and ui/x is claimed by three assets in two packs, so the order of the Add calls below
// decides the expected results.
class FastIndexTest : public ManifestTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, as the entries are added to the manifest it prepares.
        ManifestTest::SetUp();
        // Files are indexed before packs, as Initialize adds them.
        manifest().Add(MakeFile("cfg/a.json", 1, M::Location::Data));
        manifest().Add(MakeFile("lua/main.lua", 1, M::Location::Data));
        manifest().Add(MakeFile("raw/blob", 1, M::Location::Streaming));
        manifest().Add(MakePack("p1", 1, {"cfg/a.asset", "ui/x.prefab", "ui/x.png", "v1.2/readme"}));
        manifest().Add(MakePack("p2", 1, {"ui/x.mat"}));
        // The pack's own location is Resource, and Find reports that for its assets, whereas
        // assets of p1 and p2 are reported as Bundle.
        manifest().Add(MakePack("builtin", 1, {"boot/logo.png"}, M::PackageType::None, M::Location::Resource));
    }
};

// For ui/x the index is written by ui/x.prefab, then ui/x.png, then ui/x.mat from p2, and the last
// write stays. The extension is cut only after the last slash: in v1.2/readme the dot belongs to
// the folder, so the key is the full path.
TEST_F(FastIndexTest, KeysArePathsWithoutExtensionAndLaterRecordsWin) {
    const std::vector<FindCase> cases = {
        {"cfg/a", true, M::Location::Bundle, "p1", "cfg/a.asset"},  // a pack asset replaces a loose file
        {"lua/main", true, M::Location::Data, std::nullopt, "lua/main.lua"},
        {"raw/blob", true, M::Location::Streaming, std::nullopt, "raw/blob"},  // no extension: its own key
        {"ui/x", true, M::Location::Bundle, "p2", "ui/x.mat"},  // the later pack wins
        {"v1.2/readme", true, M::Location::Bundle, "p1", "v1.2/readme"},  // a dot in a folder is no extension
        {"boot/logo", true, M::Location::Resource, "builtin", "boot/logo.png"},
        {"cfg/a.asset", false, {}, {}, {}},  // callers pass the path without extension
        {"missing", false, {}, {}, {}},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.key);
        std::optional<M::AssetInfo> info = manifest().Find(c.key);
        // This must be an ASSERT, because the lines below read the value and a wrong result would
        // otherwise dereference an empty optional.
        ASSERT_EQ(c.found, info.has_value());
        if (!info) continue;
        EXPECT_EQ(c.location, info->location);
        EXPECT_EQ(c.bundle, info->bundle);
        EXPECT_EQ(c.fullName, info->fullName);
    }
}

TEST_F(FastIndexTest, AddFastIndexOverwritesAndPlainEntriesAddNoIndex) {
    // The name is passed with its extension and shortened to ui/x inside, so it replaces the
    // record left by p2.
    manifest().AddFastIndex("ui/x.prefab", {M::Location::Data, std::nullopt, "ui/x.prefab"});
    ASSERT_TRUE(manifest().Find("ui/x"));
    EXPECT_EQ(M::Location::Data, manifest().Find("ui/x")->location);

    // The static type of the pointer picks the overload. As a base Entry the pack is stored and
    // can be found by name, but its assets are not indexed, so new/asset stays unknown.
    std::shared_ptr<M::Entry> updated = MakePack("p3", 7, {"new/asset.png"});
    manifest().Add(updated);
    ASSERT_NE(nullptr, manifest().GetPack("p3"));
    EXPECT_EQ(7u, manifest().GetPack("p3")->checksum);
    EXPECT_FALSE(manifest().Find("new/asset"));
}

// Removing entries leaves their index records until the next Initialize; they keep
// answering with what was indexed, whatever happens to the removed entries.
TEST_F(ManifestTest, IndexRecordsOutliveTheirRemovedEntries) {
    manifest().Add(MakeFile("lua/a.lua", 1, M::Location::Streaming));
    manifest().Add(MakePack("p", 1, {"ui/a.png", "ui/b.png"}));
    manifest().Remove(*manifest().GetFile("lua/a.lua"));
    manifest().Remove(*manifest().GetPack("p"));
    // The replacements go in as base entries, so they leave the index alone. Added as typed
    // pointers they would overwrite the old records, and the checks below would no longer test
    // anything that outlived its entry.
    manifest().Add(std::shared_ptr<M::Entry>(MakePack("p", 2, {"ui/c.png"}, M::PackageType::None, M::Location::Data)));
    manifest().Add(std::shared_ptr<M::Entry>(MakeFile("lua/a.lua", 2, M::Location::Data)));
    // A hundred more entries make the containers grow and reuse freed places. An index record that
    // still pointed into a removed entry would be likely to show wrong data after this.
    for (int i = 0; i < 100; ++i) manifest().Add(MakeFile("filler/" + std::to_string(i)));

    std::optional<M::AssetInfo> file = manifest().Find("lua/a");
    ASSERT_TRUE(file);
    // Streaming comes from the removed file. The new file of the same name is in Data, but it
    // never reached the index.
    EXPECT_EQ(M::Location::Streaming, file->location);
    std::optional<M::AssetInfo> asset = manifest().Find("ui/b");
    ASSERT_TRUE(asset);
    EXPECT_EQ("ui/b.png", asset->fullName);
    EXPECT_EQ("p", asset->bundle);
    EXPECT_FALSE(manifest().Find("ui/c"));
    // Lookup by name already gives the new pack, while the index still answers for the old one, so
    // the two views differ until Initialize runs again.
    EXPECT_EQ(2u, manifest().GetPack("p")->checksum);
}

// A path is looked up as it stands, then by each parent folder. For a/b/c.png that means
// a/b/c.png, a/b and then a, which sp_a lists. For x/y/w.png neither x/y nor x is listed, as
// sp_deep names only the file z.png, so nothing is found.
TEST_F(ManifestTest, FindPackBySpriteWalksUpToTheNearestListedFolder) {
    LogCapture log;
    manifest().Add(MakeSpritePack("sp_a", "atlas/a.png", std::vector<std::string>{"a", "shared/s.png"}));
    manifest().Add(MakeSpritePack("sp_top", "atlas/top.png", std::vector<std::string>{"top.png"}));
    manifest().Add(MakeSpritePack("sp_deep", "atlas/d.png", std::vector<std::string>{"x/y/z.png", "shared/s.png"}));
    // An unset list adds no paths, yet the pack itself is still stored, as the last check of this
    // test confirms.
    manifest().Add(MakeSpritePack("sp_null", "atlas/n.png", std::nullopt));
    EXPECT_EQ(1, log.Count("shared/s.png packed in muti file:sp_a and sp_deep"));

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a/b/c.png", "sp_a"},  {"a", "sp_a"},          {"q/r.png", ""},     {"top.png", "sp_top"},
        {"other.png", ""},      {"x/y/z.png", "sp_deep"}, {"x/y/w.png", ""}, {"/a", ""},
        {"shared/s.png", "sp_a"},  // the first pack keeps a path listed twice
    };
    for (const auto& [path, pack] : cases) {
        SCOPED_TRACE(path);
        auto found = manifest().FindPackBySprite(path);
        // A null result is turned into an empty string, so the table can state "no pack" without a
        // separate flag.
        EXPECT_EQ(pack, found ? found->name : "");
    }
    EXPECT_NE(nullptr, manifest().GetSpritePack("sp_null"));
}

TEST(BundlePackRule, ConstructionNormalisesTheDirectory) {
    // An empty directory stays empty and gets no slash. This keeps it distinct from the default
    // rule, whose directory is a single slash.
    BundlePackRule empty;
    EXPECT_EQ("", empty.directory);
    EXPECT_EQ(BundlePackRuleDefine::PackOneByOne, empty.rule);
    BundlePackRule r("assets/x", BundlePackRuleDefine::DoNotPack);
    EXPECT_EQ("assets/x/", r.directory);
    EXPECT_EQ("DoNotPack", r._rule);
    // A directory that already ends in a slash is left as it is, so passing a normalised one again
    // does not double it.
    EXPECT_EQ("assets/y/", BundlePackRule("assets/y/", BundlePackRuleDefine::PackOneByOne).directory);
    EXPECT_EQ("/", BundlePackRule::Default().directory);
    EXPECT_EQ(BundlePackRuleDefine::PackToParentFolder, BundlePackRule::Default().rule);
}

// Rules are tried in list order and the first directory that begins the path decides. The result
// is lower-cased and its slashes become underscores: PackOneByOne turns assets/one/Hero.PNG into
// assets_one_hero.png, while PackToRootFolder uses the rule's own directory and gives assets_ui
// for anything below it.
TEST(BundlePackRule, CalculateBundleNameByPathFollowsTheFirstMatchingRule) {
    const std::vector<BundlePackRule> rules = {
        {"assets/ui", BundlePackRuleDefine::PackToRootFolder},
        {"assets/ui/icons", BundlePackRuleDefine::PackOneByOne},  // never reached: the earlier rule matches
        {"assets/raw", BundlePackRuleDefine::DoNotPack},
        {"/assets/one/", BundlePackRuleDefine::PackOneByOne},
        {"assets/one", BundlePackRuleDefine::PackOneByOne},
    };
    // An unset result means the file belongs to no bundle, which differs from an empty name, the
    // result for top.png because it has no parent folder. A leading slash is kept as an
    // underscore, so such a path matches just the rule that also starts with a slash.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"assets/ui/icons/a.png", "assets_ui"},
        {"assets/one/Hero.PNG", "assets_one_hero.png"},
        {"assets/raw/x.bin", std::nullopt},
        {"assets/misc/B/c.png", "assets_misc_b"},  // no rule: the parent folder
        {"top.png", ""},
        {"/assets/one/a.png", "_assets_one_a.png"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(expected, BundlePackRule::CalculateBundleNameByPath(path, rules));
    }
    // With no rules the parent folder names the bundle, so a specific rule is needed to get
    // anything else.
    EXPECT_EQ("assets_ui_icons", BundlePackRule::CalculateBundleNameByPath("assets/ui/icons/a.png", {}));
}

TEST_F(ManifestTest, GetABNameByPathDigestsTheNameAndRemembersIt) {
    // This first call runs without rules and stores its result. The rule for assets/ui added below
    // would exclude the same path, so getting this digest again later proves that it came from the
    // memo.
    EXPECT_EQ("b1d733338f1a8afa39263ec440fb4002", manifest().GetABNameByPath("assets/ui/icons/a.png"));
    manifest().AddBundleRule({"assets/one", BundlePackRuleDefine::PackOneByOne});
    manifest().AddBundleRule({"assets/ui", BundlePackRuleDefine::DoNotPack});
    EXPECT_EQ("57d8bd7cffc1ac8e734cc87c4c5962ae", manifest().GetABNameByPath("assets/one/Hero.PNG"));
    // DoNotPack passes through as an unset value and no digest is made for it.
    EXPECT_EQ(std::nullopt, manifest().GetABNameByPath("assets/ui/b.png"));
    // The memo outlives Clear and the rules that produced it.
    manifest().Clear();
    EXPECT_TRUE(manifest().GetBundleRules().empty());
    EXPECT_EQ("b1d733338f1a8afa39263ec440fb4002", manifest().GetABNameByPath("assets/ui/icons/a.png"));
    // DoNotPack stored nothing, so the rules of now apply.
    EXPECT_NE(std::nullopt, manifest().GetABNameByPath("assets/ui/b.png"));
}

// Removing b leaves a free place in the middle of the pack list, and the next pack added takes it.
// The order becomes a, d, c, so callers must not read the order of GetPacks as the order of
// adding.
TEST_F(ManifestTest, RemovedEntriesFreeTheirPlaceForTheNextOne) {
    for (const char* n : {"a", "b", "c"}) manifest().Add(MakePack(n));
    manifest().Add(MakeFile("b"));  // same name, other kind: allowed
    manifest().Remove(*manifest().GetPack("b"));
    EXPECT_EQ(nullptr, manifest().GetPack("b"));
    EXPECT_NE(nullptr, manifest().GetFile("b"));
    manifest().Add(std::shared_ptr<M::Entry>(MakePack("d")));
    std::vector<std::string> order;
    for (const auto& p : manifest().GetPacks()) order.push_back(p->name);
    EXPECT_EQ((std::vector<std::string>{"a", "d", "c"}), order);
}

TEST_F(ManifestTest, RepeatedNamesKeepTheFirstEntryWithOneErrorEach) {
    LogCapture log;
    manifest().Add(MakePack("p", 1, {"first/asset.png"}));
    manifest().Add(MakePack("p", 2, {"second/asset.png"}));
    manifest().Add(MakeFile("f", 1));
    // The second file goes in as a base entry, so the test covers the check for repeated names in
    // both kinds of Add. Their messages differ, one naming a pack and the other an entry.
    manifest().Add(std::shared_ptr<M::Entry>(MakeFile("f", 2)));
    EXPECT_EQ(1u, manifest().GetPack("p")->checksum);
    EXPECT_TRUE(manifest().Find("first/asset"));
    EXPECT_FALSE(manifest().Find("second/asset"));
    EXPECT_EQ(1u, manifest().GetFile("f")->checksum);
    ASSERT_EQ(2u, log.Errors().size());
    EXPECT_EQ(1, log.Count("pack p listed twice"));
    EXPECT_EQ(1, log.Count("entry f listed twice"));
}

// For the cache type the in-scene list beats the all-time list, which beats the no-cache list; a
// name in none of them gets AllTime. For the package the first category that holds the name wins.
// So "both" ends as InScene and Package2, although it is also in allTime and cat3.
TEST(XManifestBuildSide, SetupBundleCacheTypeAndPackageTypeFollowListPrecedence) {
    using L = M::NameList;
    struct Case {
        std::string name;
        M::CacheType cache;
        M::PackageType package;
    };
    const L notCache = std::vector<std::string>{"nc", "nc_all", "nc_only"};
    const L inScene = std::vector<std::string>{"scene", "both"};
    const L allTime = std::vector<std::string>{"both", "nc_all", "all"};
    const L cat1 = std::vector<std::string>{"one"};
    const L cat2 = std::vector<std::string>{"two", "both"};
    const L cat3 = std::vector<std::string>{"both", "three"};
    const std::vector<Case> cases = {
        {"both", M::CacheType::InScene, M::PackageType::Package2},
        {"nc_all", M::CacheType::AllTime, M::PackageType::Package3},  // package unchanged (was 3)
        {"nc_only", M::CacheType::None, M::PackageType::Package3},
        {"other", M::CacheType::AllTime, M::PackageType::Package3},  // the default policy
        {"one", M::CacheType::AllTime, M::PackageType::Package1},
        {"three", M::CacheType::AllTime, M::PackageType::Package3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Packs start in Package3, so a name in no category shows that its package is left alone,
        // while "one" shows that a listed name is moved to Package1.
        auto pack = MakePack(c.name, 1, {}, M::PackageType::Package3);
        // The starting value is InScene, so a result of None or AllTime proves that the cache type
        // is always assigned, even for a name in no list.
        pack->cacheType = M::CacheType::InScene;
        M::SetupBundleCacheType(*pack, notCache, inScene, allTime);
        M::SetupBundlePackageType(*pack, cat1, cat2, cat3);
        EXPECT_EQ(c.cache, pack->cacheType);
        EXPECT_EQ(c.package, pack->packageType);
    }
    auto pack = MakePack("x");
    // Unset lists count as lists without a match, so the default policy applies.
    M::SetupBundleCacheType(*pack, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(M::CacheType::AllTime, pack->cacheType);
}

TEST(XManifestPlatform, FolderAndLocalFileUrlPerPlatform) {
    using P = engine::RuntimePlatform;
    EXPECT_EQ("android", M::GetPlatformFolder(P::Android));
    EXPECT_EQ("ios", M::GetPlatformFolder(P::IPhonePlayer));
    EXPECT_EQ("osx", M::GetPlatformFolder(P::OSXPlayer));
    EXPECT_EQ("windows", M::GetPlatformFolder(P::WindowsPlayer));
    EXPECT_EQ(std::nullopt, M::GetPlatformFolder(P::LinuxPlayer));

    // The platform is global to the process. It is saved here and put back at the end, so that
    // tests running later do not inherit Android.
    const P saved = engine::Application::Platform();
    engine::Application::SetPlatform(P::WindowsPlayer);
    // Both URLs end up with three slashes after the colon. A Windows path starts with a drive
    // letter and needs the third one added, while /data/x brings its own.
    EXPECT_EQ("file:///C:/x", M::GetLocalFileUrl("C:/x"));
    engine::Application::SetPlatform(P::Android);
    EXPECT_EQ("file:///data/x", M::GetLocalFileUrl("/data/x"));
    // Without an argument the function uses the platform set just above, so this check has to come
    // before the saved one is restored.
    EXPECT_EQ("android", M::GetPlatformFolder());
    engine::Application::SetPlatform(saved);
}

}  // namespace
