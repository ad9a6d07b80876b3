/*
 * Checks how a newer manifest is compared with the local one and merged into it, and how finished
 * background downloads are recognised. An update runs in a fixed order: GenerateManifestDiff
 * queues what differs, the caller replaces those records, and UpdateWith then merges the remaining
 * data and saves. The download tests share the stored "Strategy" preference, which picks the
 * category that CheckDownloadStrategy looks at. Several tests call Initialize again to prove that
 * a change reached the saved file and not just memory.
 */
#include <gtest/gtest.h>

#include "core/prefs_helper.h"
#include "manifest_fixture.h"
#include "util/ghelper.h"

using namespace manifest_test;
using testing_support::LogCapture;

namespace {

// One entry as the local and the newer manifest hold it, and whether the diff
// must queue it. An absent side is a null pointer.
struct DiffCase {
    std::shared_ptr<M::Entry> local;
    std::shared_ptr<M::Entry> remote;
    bool queued;
};

// The pack holds no files, so two packs of one name differ here only by checksum and package type.
std::shared_ptr<M::Pack> Pack(const std::string& n, uint32_t ck, M::PackageType t = M::PackageType::None) {
    return MakePack(n, ck, {}, t);
}
// A scene is given no checksum here, so a moved scene can be recognised only by its bundle name.
std::shared_ptr<M::Scene> Scene(const std::string& n, const std::string& b, M::PackageType t = M::PackageType::None) {
    return MakeScene(n, b, t);
}

TEST_F(ManifestTest, GenerateManifestDiffQueuesNewAndChangedEntriesKindByKind) {
    using T = M::PackageType;
    // Listed out of kind order on purpose: the queue is ordered packs, files, scenes, sprite packs.
    const std::vector<DiffCase> cases = {
        {MakeFile("f_same", 1), MakeFile("f_same", 1), false},
        {MakeFile("f_changed", 1), MakeFile("f_changed", 2), true},
        {nullptr, MakeFile("f_new", 1), true},
        {MakeFile("f_gone", 1), nullptr, false},  // stays local, no record
        {Pack("p_same", 1), Pack("p_same", 1), false},
        {Pack("p_changed", 1), Pack("p_changed", 2), true},
        {Pack("p_background", 1, T::Package2), Pack("p_background", 2), false},
        {nullptr, Pack("p_new_background", 1, T::Package3), true},
        {Pack("p_gone", 1), nullptr, false},
        {Scene("s_same", "b"), Scene("s_same", "b"), false},
        {Scene("s_moved", "b"), Scene("s_moved", "c"), true},
        {Scene("s_background", "b", T::Package1), Scene("s_background", "c"), false},
        {nullptr, Scene("s_new", "b"), true},
        {MakeSpritePack("sp_same", "r"), MakeSpritePack("sp_same", "r"), false},
        {MakeSpritePack("sp_changed", "r"), MakeSpritePack("sp_changed", "s"), true},
        {nullptr, MakeSpritePack("sp_new", "r"), true},
    };
    M::XManifestInfo newer = M::XManifestInfo::Init();
    // The table is walked once per kind, which keeps the table's order within a kind: p_changed,
    // p_new_background, f_changed, f_new, s_moved, s_new, sp_changed, sp_new.
    std::vector<std::string> expected;
    for (M::EntryType kind : {M::EntryType::Pack, M::EntryType::File, M::EntryType::Scene, M::EntryType::SpritePack})
        for (const DiffCase& c : cases) {
            if (c.remote && c.remote->Type() == kind && c.queued) expected.push_back(c.remote->name);
        }
    for (const DiffCase& c : cases) {
        // The local side goes into the live manifest and the remote side into the plain lists of
        // the newer one. The switch on Type() is what makes the static casts below valid.
        if (c.local) manifest().Add(c.local);
        if (!c.remote) continue;
        switch (c.remote->Type()) {
            case M::EntryType::Pack: newer.packs.push_back(std::static_pointer_cast<M::Pack>(c.remote)); break;
            case M::EntryType::File: newer.files.push_back(std::static_pointer_cast<M::File>(c.remote)); break;
            case M::EntryType::Scene: newer.scenes.push_back(std::static_pointer_cast<M::Scene>(c.remote)); break;
            case M::EntryType::SpritePack:
                newer.spritePacks.push_back(std::static_pointer_cast<M::SpritePack>(c.remote));
                break;
            default: break;
        }
    }

    std::deque<M::EntryDiff> queue = manifest().GenerateManifestDiff(newer);
    std::vector<std::string> names;
    for (const M::EntryDiff& d : queue) {
        names.push_back(d.remote->name);
        EXPECT_EQ(d.remote->Type(), d.type) << d.remote->name;
        // The names carry meaning: "_new" marks the cases without a local record, p_new_background
        // among them. Renaming a case changes what is expected of it.
        const bool isNew = d.remote->name.find("_new") != std::string::npos;
        EXPECT_EQ(isNew, d.local == nullptr) << d.remote->name;
        if (d.local) {
            EXPECT_EQ(d.local->name, d.remote->name);
        }
    }
    EXPECT_EQ(expected, names);
    // Making the diff must not change the manifest, so an entry that only the local side has is
    // still there afterwards.
    EXPECT_NE(nullptr, manifest().GetFile("f_gone"));
}

TEST_F(ManifestTest, GenerateManifestDiffTreatsAbsentListsAsEmpty) {
    manifest().Add(MakePack("p"));
    std::optional<M::XManifestInfo> newer = M::XManifestInfo::Parse(R"({"packs":null,"files":[{"name":"f"}]})");
    // Here "packs" is null and the scene and sprite pack lists are not mentioned at all. Neither
    // may stop the diff, and the local pack "p" must not be queued for being absent.
    ASSERT_TRUE(newer);
    std::deque<M::EntryDiff> queue = manifest().GenerateManifestDiff(*newer);
    ASSERT_EQ(1u, queue.size());
    EXPECT_EQ("f", queue.front().remote->name);
}

// A newer manifest naming an entry twice: one download, of the first, as a
// manifest that lists a name twice keeps the first when it is loaded.
TEST_F(ManifestTest, GenerateManifestDiffQueuesANameListedTwiceOnce) {
    LogCapture log;
    // The first "kept" in the newer manifest equals this one. The second, with checksum 3, must
    // not be queued either, because the first mention settles the name.
    manifest().Add(MakeFile("kept", 1));
    M::XManifestInfo newer = M::XManifestInfo::Init();
    newer.packs = {Pack("p", 1), Pack("p", 2)};
    newer.files = {MakeFile("f", 1), MakeFile("f", 2), MakeFile("kept", 1), MakeFile("kept", 3)};
    newer.scenes = {Scene("s", "p"), Scene("s", "q")};
    newer.spritePacks = {MakeSpritePack("sp", "r"), MakeSpritePack("sp", "t")};
    newer.files.push_back(MakeFile("p", 7));  // the same name in another kind is another entry

    std::deque<M::EntryDiff> queue = manifest().GenerateManifestDiff(newer);
    // The checksum tells which of two copies was queued: {"f", 1} is the first, {"f", 2} would be
    // the second.
    std::vector<std::pair<std::string, uint32_t>> queued;
    for (const M::EntryDiff& d : queue) queued.emplace_back(d.remote->name, d.remote->checksum);
    EXPECT_EQ(queued,
              (std::vector<std::pair<std::string, uint32_t>>{{"p", 1}, {"f", 1}, {"p", 7}, {"s", 0}, {"sp", 0}}));
    // Both copies of the scene have checksum 0, as do the sprite packs, so only the pointer can
    // tell them apart. Index 3 comes after pack p and files f and p. Equal pointers also mean that
    // the queue shares these objects with the newer manifest.
    EXPECT_EQ(queue[3].remote, newer.scenes[0]);
    EXPECT_EQ(queue[4].remote, newer.spritePacks[0]);
    // The five repeats are p, f, kept, s and sp. The file named "p" is not one of them, since
    // names are compared within a kind.
    EXPECT_EQ(log.Count("listed twice, the first one is kept"), 5);
}

TEST_F(ManifestTest, UpdateWithMergesPackDataAndRulesThenSaves) {
    using T = M::PackageType;
    // Each local pack stands for one outcome: "base" takes new dependencies but keeps its
    // checksum, "background" takes the new checksum, and "dropped" is missing from the newer
    // manifest.
    auto base = Pack("base", 1);
    base->dependencies = {"x"};
    manifest().Add(base);
    manifest().Add(Pack("background", 1, T::Package2));
    manifest().Add(Pack("dropped", 1, T::Package1));
    manifest().Add(MakeFile("f", 1));
    manifest().AddBundleRule({"old", BundlePackRuleDefine::DoNotPack});

    M::XManifestInfo newer = M::XManifestInfo::Init();
    auto remoteBase = Pack("base", 9);
    remoteBase->dependencies = {"y", "z"};
    auto remoteBackground = Pack("background", 2);
    remoteBackground->sha256 = std::string(64, 'b');  // a signed release's digest goes with its checksum
    newer.packs = {remoteBase, remoteBackground, Pack("brand_new", 3)};
    newer.files = {MakeFile("f", 5)};
    newer.bundleRules = std::vector<BundlePackRule>{{"new", BundlePackRuleDefine::PackOneByOne}};

    // The changed background pack is left to the background downloader...
    EXPECT_EQ(3u, manifest().GenerateManifestDiff(newer).size());  // base, brand_new and f
    // The diff has to be taken first: UpdateWith gives "background" the new checksum, after which
    // that pack no longer looks changed. Nothing queued is installed in this test, so base and f
    // must keep their old checksums.
    manifest().UpdateWith(newer);

    // ...and afterwards names the newest server copy.
    EXPECT_EQ(2u, manifest().GetPack("background")->checksum);
    EXPECT_EQ(std::string(64, 'b'), manifest().GetPack("background")->sha256);
    // The newer manifest lists this pack with type None, yet it stays Package2, because its
    // changed content is still to come through the background download.
    EXPECT_EQ(T::Package2, manifest().GetPack("background")->packageType);
    EXPECT_EQ(1u, manifest().GetPack("base")->checksum);  // base content changes only by install
    EXPECT_EQ((std::vector<std::string>{"y", "z"}), manifest().GetPack("base")->dependencies);
    // A pack the newer manifest does not list loses its background type but keeps its record.
    EXPECT_EQ(T::None, manifest().GetPack("dropped")->packageType);
    EXPECT_EQ(nullptr, manifest().GetPack("brand_new"));  // added only through the install
    EXPECT_EQ(1u, manifest().GetFile("f")->checksum);
    ASSERT_EQ(1u, manifest().GetBundleRules().size());
    // The rule list is replaced, not extended, and the directory gains a closing slash: "new"
    // becomes "new/".
    EXPECT_EQ("new/", manifest().GetBundleRules()[0].directory);

    // Saved compactly at the local path, and read back as it is in memory.
    const std::string saved = testing_support::ReadFile(DataFile("manifest"));
    EXPECT_EQ(manifest().ToInfo().ToJson(false), saved);

    // A newer manifest without rules keeps the local ones.
    std::optional<M::XManifestInfo> noRules = M::XManifestInfo::Parse(R"({"packs":[],"bundleRules":null})");
    ASSERT_TRUE(noRules);
    manifest().UpdateWith(*noRules);
    EXPECT_EQ(1u, manifest().GetBundleRules().size());
    // This manifest lists no packs, so "background" now loses its type just as "dropped" did
    // above.
    EXPECT_EQ(T::None, manifest().GetPack("background")->packageType);
}

// The install sequence of a resource update: each changed entry replaces its local
// record, keeps its place, and the merged manifest reads back the same.
TEST_F(ManifestTest, InstalledDifferencesSurviveSaveAndReload) {
    manifest().Add(MakePack("a", 1, {"ui/a.png"}));
    manifest().Add(MakePack("b", 1, {"ui/b.png"}));
    manifest().Add(MakePack("c", 1, {"ui/c.png"}));
    M::XManifestInfo newer = M::XManifestInfo::Init();
    // Only b differs, with checksum 2 for 1 and one more path, so the loop below runs for b alone.
    newer.packs = {MakePack("a", 1, {"ui/a.png"}), MakePack("b", 2, {"ui/b.png", "ui/b2.png"}),
                   MakePack("c", 1, {"ui/c.png"})};
    // The queue is returned by value and lives as long as the loop, so changing the manifest
    // inside the loop does not disturb the iteration.
    for (const M::EntryDiff& d : manifest().GenerateManifestDiff(newer)) {
        // The old record must go before the new one is added, or the name would be there twice and
        // the older entry would be kept.
        if (d.local) manifest().Remove(*d.local);
        d.remote->location = M::Location::Data;
        d.remote->packageType = M::PackageType::None;
        manifest().Add(d.remote);
    }
    manifest().UpdateWith(newer);
    // Reloading reads what UpdateWith saved, so the checks below look at the file's content.
    manifest().Initialize();
    std::vector<std::string> order;
    for (const auto& p : manifest().GetPacks()) order.push_back(p->name);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), order);
    EXPECT_EQ(2u, manifest().GetPack("b")->checksum);
    EXPECT_EQ(M::Location::Data, manifest().GetPack("b")->location);
    ASSERT_TRUE(manifest().Find("ui/b2"));
    // The pack itself is at Data, while an asset inside it is reported as Bundle. Find is given
    // the path without its extension.
    EXPECT_EQ(M::Location::Bundle, manifest().Find("ui/b2")->location);
    // Once installed, b matches the newer manifest, so running the same update again has nothing
    // to queue.
    EXPECT_TRUE(manifest().GenerateManifestDiff(newer).empty());
}

// Preferences are not part of the manifest fixture's state, so they are cleared both before and
// after a test. A "Strategy" left behind would choose a category in a test that expects none.
class DownloadStrategyTest : public ManifestTest {
protected:
    void SetUp() override {
        ManifestTest::SetUp();
        PrefsHelper::Clear();
    }
    void TearDown() override {
        PrefsHelper::Clear();
        ManifestTest::TearDown();
    }
    // A background pack whose bundle file is present (with the right content or not) or absent.
    void AddBackgroundPack(const std::string& name, M::PackageType type, const char* fileContent,
                           bool rightChecksum = true) {
        // The record's checksum is computed from this text, so a file counts as right only if it
        // holds exactly "bundle " and the pack's name.
        const std::string content = "bundle " + name;
        // The pack starts at Streaming so that a later promotion to Data can be seen.
        manifest().Add(MakePack(name, GHelper::CrcHash(content), {}, type, M::Location::Streaming));
        // With rightChecksum true, fileContent only says that a file exists and its text is
        // ignored: "" still writes the matching content. The given text is written only when
        // rightChecksum is false.
        if (fileContent) dir_.Write("data/bundle/" + name, rightChecksum ? content : fileContent);
    }
};

TEST_F(DownloadStrategyTest, NoPendingCategoryIsComplete) {
    LogCapture log;
    // The pack's file is absent, but with no category pending that does not count against the
    // result.
    AddBackgroundPack("p", M::PackageType::Package1, nullptr);
    EXPECT_TRUE(manifest().CheckDownloadStrategy());
    EXPECT_TRUE(log.Contains("[XManifest.CheckDownloadStrategy] True"));
}

TEST_F(DownloadStrategyTest, ACategoryWithoutPacksChangesNothing) {
    PrefsHelper::SetInt("Strategy", 2);
    AddBackgroundPack("p", M::PackageType::Package1, nullptr);
    EXPECT_TRUE(manifest().CheckDownloadStrategy());
    EXPECT_EQ(2, PrefsHelper::GetInt("Strategy", 0));
    // No manifest file appears, so a check that promoted nothing did not save either.
    EXPECT_FALSE(std::filesystem::exists(DataFile("manifest")));
}

TEST_F(DownloadStrategyTest, PresentPacksArePromotedAndAMissingOneResetsTheCategory) {
    LogCapture log;
    PrefsHelper::SetInt("Strategy", 1);
    AddBackgroundPack("one", M::PackageType::Package1, "");
    AddBackgroundPack("two", M::PackageType::Package1, "");
    AddBackgroundPack("missing", M::PackageType::Package1, nullptr);
    // The file exists, but its content does not give the recorded checksum, so it is treated like
    // a missing one.
    AddBackgroundPack("stale", M::PackageType::Package1, "old content", false);
    // This pack's file is right, but it belongs to category 2 while category 1 is pending, so it
    // must be left alone.
    AddBackgroundPack("other", M::PackageType::Package2, "");
    EXPECT_FALSE(manifest().CheckDownloadStrategy());
    EXPECT_TRUE(log.Contains("[XManifest.CheckDownloadStrategy] False"));
    // Packs that are present are promoted even though the category as a whole is incomplete.
    for (const char* n : {"one", "two"}) {
        EXPECT_EQ(M::PackageType::None, manifest().GetPack(n)->packageType) << n;
        EXPECT_EQ(M::Location::Data, manifest().GetPack(n)->location) << n;
    }
    for (const char* n : {"missing", "stale"}) EXPECT_EQ(M::PackageType::Package1, manifest().GetPack(n)->packageType);
    EXPECT_EQ(M::PackageType::Package2, manifest().GetPack("other")->packageType);
    // The fallback of 9 makes the check strict: 0 can come only from a stored value, not from a
    // key that was removed.
    EXPECT_EQ(0, PrefsHelper::GetInt("Strategy", 9));

    manifest().Initialize();  // the promotion was saved
    EXPECT_EQ(M::Location::Data, manifest().GetPack("one")->location);
    EXPECT_EQ(M::PackageType::Package1, manifest().GetPack("missing")->packageType);
}

TEST_F(DownloadStrategyTest, AFinishedCategoryKeepsThePreference) {
    PrefsHelper::SetInt("Strategy", 3);
    AddBackgroundPack("a", M::PackageType::Package3, "");
    EXPECT_TRUE(manifest().CheckDownloadStrategy());
    EXPECT_EQ(3, PrefsHelper::GetInt("Strategy", 0));
    EXPECT_EQ(M::Location::Data, manifest().GetPack("a")->location);
}

TEST_F(DownloadStrategyTest, ANameLeavingTheBundleFolderIsNeverRead) {
    PrefsHelper::SetInt("Strategy", 1);
    const std::string content = "outside";
    // The file lies one level above the bundle folder and has the matching checksum, so the check
    // can fail only because the name itself is refused.
    dir_.Write("data/outside", content);
    manifest().Add(MakePack("../outside", GHelper::CrcHash(content), {}, M::PackageType::Package1));
    EXPECT_FALSE(manifest().CheckDownloadStrategy());
    EXPECT_EQ(M::PackageType::Package1, manifest().GetPack("../outside")->packageType);
}

TEST_F(ManifestTest, DeleteLocalRemovesTheWritableCopyOnly) {
    LogCapture log;
    // With nothing to delete, the call must stay silent. The log line marks a real deletion.
    manifest().DeleteLocal();
    EXPECT_FALSE(log.Contains("[XManifest.DeleteLocal]"));
    dir_.Write("data/manifest", "{}");
    dir_.Write("streaming/manifest", "{}");
    manifest().DeleteLocal();
    EXPECT_TRUE(log.Contains("[XManifest.DeleteLocal] " + DataFile("manifest")));
    EXPECT_FALSE(std::filesystem::exists(DataFile("manifest")));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "streaming/manifest"));
}

}  // namespace
