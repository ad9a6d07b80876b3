// The bundle cache: records from the manifest, opening with dependencies, the
// release rule by cache type, in-flight protection and shared asynchronous opens.
#include <filesystem>
#include <set>

#include "engine/asset_bundle.h"
#include "engine/scene.h"
#include "engine/text_asset.h"
#include "loading/loading_fixture.h"

namespace loading_test {
namespace {

using engine::AssetType;

struct PackSetup {
    std::string name;
    CacheType cacheType;
    std::vector<std::string> dependencies;
    // When false, the manifest still lists the pack but its file is gone, so opening it fails.
    bool fileExists = true;
};

// One row of the release table: build the packs, load from some of them, run the releases, then
// compare what is still open.
struct ReleaseCase {
    const char* what;
    std::vector<PackSetup> packs;       // in manifest order
    // Only packs loaded from directly are named; their dependencies open along with them.
    std::vector<std::string> opened;   // synchronous asset loads, in order
    std::vector<CacheType> releases;   // release calls, in order
    // The exact set of open bundles, so one that stays open by mistake fails the case just like
    // one that closes too early.
    std::set<std::string> openAfter;
};

// Works on the cache directly, with XLoader::Update and the scene switch used where a test wants
// the releases as they happen in play.
class AssetBundleManagerTest : public LoadingTest {
protected:
    void Build(const std::vector<PackSetup>& packs) {
        for (const auto& p : packs) {
            AddPack(p.name, p.cacheType, p.dependencies, {{"p/" + p.name + ".txt", "content of " + p.name}});
            // AddPack writes the file for a pack in the data folder, so a missing file has to be
            // made by deleting it afterwards.
            if (!p.fileExists) std::filesystem::remove(dir / "data" / "bundle" / p.name);
        }
        // Records are built from the manifest as it stands at this call. A pack added later needs
        // another Initialize before the cache knows it.
        Cache().Initialize();
    }
    // Loads synchronously, opening the bundle and its dependencies if needed. Dropping the
    // returned asset doesn't close the bundle; only a release does.
    static std::shared_ptr<engine::Object> LoadFrom(const std::string& pack) {
        return Cache()._DoLoadAsset(InfoOf(pack, "p/" + pack + ".txt"), AssetType::Of<engine::TextAsset>());
    }
    static std::set<std::string> OpenBundles() {
        std::set<std::string> open;
        for (const auto& r : Cache().records())
            if (r->isDone) open.insert(r->name());
        return open;
    }
};

// A None release closes None bundles, an InScene release closes None and InScene ones, and an
// AllTime release closes None and AllTime ones but leaves InScene. A bundle that qualifies still
// stays while an open bundle depends on it. With C (InScene) needing A needing B, a None release
// closes nothing: C doesn't qualify, C holds A, and A holds B.
TEST_F(AssetBundleManagerTest, ReleaseClosesWhatQualifiesAndNothingHolds) {
    const ReleaseCase cases[] = {
        {"a None bundle closes on a None release", {{"P", CacheType::None, {}}}, {"P"}, {CacheType::None}, {}},
        {"an InScene bundle stays on a None release", {{"P", CacheType::InScene, {}}}, {"P"}, {CacheType::None}, {"P"}},
        {"an AllTime bundle stays on None and InScene releases",
         {{"P", CacheType::AllTime, {}}}, {"P"}, {CacheType::None, CacheType::InScene}, {"P"}},
        {"an InScene release closes None bundles too",
         {{"P", CacheType::None, {}}, {"Q", CacheType::InScene, {}}}, {"P", "Q"}, {CacheType::InScene}, {}},
        {"an AllTime release keeps InScene bundles",
         {{"P", CacheType::None, {}}, {"Q", CacheType::InScene, {}}, {"R", CacheType::AllTime, {}}},
         {"P", "Q", "R"}, {CacheType::AllTime}, {"Q"}},
        {"a dependency closes in the same call as its last dependent",
         {{"B", CacheType::None, {}}, {"A", CacheType::None, {"B"}}}, {"A"}, {CacheType::None}, {}},
        {"a dependency stays open while its dependent is open",
         {{"B", CacheType::None, {}}, {"A", CacheType::InScene, {"B"}}}, {"A"}, {CacheType::None}, {"A", "B"}},
        {"the dependent's release then closes both",
         {{"B", CacheType::None, {}}, {"A", CacheType::InScene, {"B"}}}, {"A"}, {CacheType::None, CacheType::InScene}, {}},
        {"a qualifying bundle held open by a dependent keeps its own dependency",
         {{"B", CacheType::None, {}}, {"A", CacheType::None, {"B"}}, {"C", CacheType::InScene, {"A"}}},
         {"A", "C"}, {CacheType::None}, {"A", "B", "C"}},
        {"a bundle whose dependent failed to open holds nothing",
         {{"B", CacheType::None, {}}, {"A", CacheType::None, {"B"}, false}}, {"A"}, {CacheType::None}, {}},
        {"bundles that depend on each other close together",
         {{"A", CacheType::None, {"B"}}, {"B", CacheType::None, {"A"}}}, {"A", "B"}, {CacheType::None}, {}},
        {"a dependency without a record is skipped",
         {{"A", CacheType::None, {"ghost"}}}, {"A"}, {CacheType::None}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases reuse the names P, A and B, so each needs an empty manifest and cache, or the
        // records of the last case would mix with its own.
        ResetAll();
        log.Clear();
        Build(c.packs);
        // Results are ignored on purpose, since one case loads from a pack without a file and the
        // load is meant to fail.
        for (const auto& p : c.opened) LoadFrom(p);
        for (auto release : c.releases) Cache()._ReleaseBundle(release);
        EXPECT_EQ(OpenBundles(), c.openAfter);
    }
}

TEST_F(AssetBundleManagerTest, OpeningRecordsDependentsAndClosingLogsTheBundle) {
    Build({{"B", CacheType::None, {}}, {"A", CacheType::InScene, {"B"}}});
    ASSERT_TRUE(LoadFrom("A"));
    // The link is kept on the dependency: B lists who needs it, and a release reads that to decide
    // whether B may close.
    EXPECT_EQ(Cache().GetAssetBundleInfo("B")->depended, std::set<std::string>{"A"});
    EXPECT_TRUE(log.Contains("AssetBundleManager._LoadAssetBundle load done bundle: B"));
    EXPECT_TRUE(log.Contains("AssetBundleManager._LoadAssetBundle load done bundle: A"));
    // Update closes idle None bundles. B is one, but A is InScene and still open, so B has to
    // survive this.
    XLoader::Update();
    EXPECT_TRUE(IsOpen("B"));
    // Closing A takes its name off B's list, which lets B close in the same call although B is of
    // another cache type.
    Cache().ReleaseSceneCachedBundleOnSceneSwitch();
    EXPECT_TRUE(log.Contains("AssetManager.UnloadAssetBundle bundle:A unloaded ref:0 cache type: InScene"));
    EXPECT_TRUE(log.Contains("AssetManager.UnloadAssetBundle bundle:B unloaded ref:0 cache type: None"));
    EXPECT_TRUE(Cache().GetAssetBundleInfo("B")->depended.empty());
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
}

// Closing a bundle gives up the file, not the assets already loaded from it. Callers may keep
// using an asset without keeping its bundle open.
TEST_F(AssetBundleManagerTest, AnAssetTakenFromAClosedBundleStaysUsable) {
    Build({{"P", CacheType::None, {}}});
    auto text = engine::AssetCast<engine::TextAsset>(LoadFrom("P"));
    ASSERT_TRUE(text);
    XLoader::Update();
    EXPECT_FALSE(IsOpen("P"));
    EXPECT_FALSE(text->IsDestroyed());
    EXPECT_EQ(text->text(), "content of P");
    // A later load opens the bundle again.
    EXPECT_TRUE(LoadFrom("P"));
    EXPECT_TRUE(IsOpen("P"));
}

TEST_F(AssetBundleManagerTest, UnloadUnusedFreesOnlyAssetsNothingHolds) {
    Build({{"P", CacheType::None, {}}, {"Q", CacheType::None, {}}});
    // One asset is kept by a strong pointer and the other only watched through a weak one, so the
    // two differ in nothing but who holds them.
    auto held = LoadFrom("P");
    std::weak_ptr<engine::Object> dropped = LoadFrom("Q");
    // Closes both bundles first, so that what survives the unload does so because of the held
    // pointer and not because of an open bundle.
    XLoader::Update();
    auto op = XLoader::UnloadUnusedAssets();
    StepUntil([&] { return op->isDone(); });
    EXPECT_TRUE(dropped.expired());
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->IsDestroyed());
    EXPECT_EQ(engine::Assets::LoadedCount(), 1);
}

TEST_F(AssetBundleManagerTest, FailuresLeaveTheRecordClosedAndTryAgainLater) {
    Build({{"P", CacheType::None, {}, false}});
    // A pack in the built-in resources gets no bundle file and its record has an empty url, so
    // opening it as a bundle must fail and log.
    AddPack("R", CacheType::None, {}, {{"p/R.txt", "r"}}, Location::Resource);
    Cache().Initialize();
    EXPECT_EQ(Cache().GetAssetBundleInfo("R")->url(), "");
    EXPECT_FALSE(LoadFrom("R"));
    EXPECT_TRUE(log.Contains("AssetBundleManager._LoadAssetBundle can't load bundle: R"));
    EXPECT_FALSE(LoadFrom("P"));
    EXPECT_TRUE(log.Contains("AssetBundleManager._LoadAssetBundle can't load bundle: P"));
    // No record exists for this name; the load returns null instead of making one.
    EXPECT_FALSE(Cache()._DoLoadAsset(InfoOf("ghost", "p/x.txt"), AssetType::Of<engine::Object>()));

    // The file appears only now. The load succeeds without another Initialize, which shows that
    // the earlier failure wasn't remembered on the record.
    testing_support::WriteBundle(dir / "data" / "bundle" / "P", {{"Assets/Linked/BundledRes/p/P.txt", "now"}});
    EXPECT_TRUE(LoadFrom("P"));
}

TEST_F(AssetBundleManagerTest, BundleFilesComeFromTheFolderOfTheirLocation) {
    auto data = AddPack("D", CacheType::None);
    auto stream = AddPack("S", CacheType::None, {}, {{"p/S.txt", "s"}}, Location::Streaming);
    // Added as a built-in resource so that AddPack writes nothing, because for the data location
    // it would write a file outside the bundle folder. The location is switched before Initialize
    // reads it.
    auto escaping = AddPack("../outside", CacheType::None, {}, {}, Location::Resource);
    escaping->location = Location::Data;
    Cache().Initialize();
    EXPECT_EQ(Cache().GetAssetBundleInfo("D")->url(), (dir / "data" / "bundle" / "D").generic_string());
    EXPECT_EQ(Cache().GetAssetBundleInfo("S")->url(), (dir / "stream" / "bundle" / "S").generic_string());
    // For a streaming bundle the two differ: url is the file to open in the streaming folder,
    // while path still names the place in the data folder.
    EXPECT_EQ(Cache().GetAssetBundleInfo("S")->path(), (dir / "data" / "bundle" / "S").generic_string());
    // A name that climbs out of the bundle folder gets an empty url, the same as a bundle that has
    // no file.
    EXPECT_EQ(Cache().GetAssetBundleInfo("../outside")->url(), "");
    EXPECT_TRUE(LoadFrom("S"));
}

// --- asynchronous -----------------------------------------------------------

TEST_F(AssetBundleManagerTest, AnAsynchronousLoadInFlightProtectsItsBundle) {
    Build({{"B", CacheType::None, {}}, {"A", CacheType::None, {"B"}}});
    std::shared_ptr<engine::Object> got;
    bool called = false;
    Cache().LoadAssetAsync(InfoOf("A", "p/A.txt"), AssetType::Of<engine::TextAsset>(), [&](auto o) {
        got = o;
        called = true;
    });
    // Stops in the narrow state the test needs: the bundle is open, but the asset is still loading
    // and the callback hasn't run. The two asserts below make sure that state was really reached.
    StepUntil([&] { return IsOpen("A"); });
    ASSERT_TRUE(IsOpen("A"));
    ASSERT_FALSE(called);
    // The running load holds one reference. Both bundles are None, so without it the two releases
    // that follow would close them.
    EXPECT_EQ(Cache().GetAssetBundleInfo("A")->Ref(), 1);
    XLoader::Update();
    Cache().ReleaseSceneCachedBundleOnSceneSwitch();
    EXPECT_TRUE(IsOpen("A"));
    EXPECT_TRUE(IsOpen("B"));  // its dependent is open

    StepUntil([&] { return called; });
    ASSERT_TRUE(got);
    EXPECT_EQ(engine::AssetCast<engine::TextAsset>(got)->text(), "content of A");
    // The reference is given back once the load has finished, and the next update may close A and
    // with it B.
    EXPECT_EQ(Cache().GetAssetBundleInfo("A")->Ref(), 0);
    XLoader::Update();
    EXPECT_FALSE(IsOpen("A"));
    EXPECT_FALSE(IsOpen("B"));
}

// The second load arrives while the first is still opening the bundle. It has to wait for that
// open and then use its result, since opening the same file twice makes the engine refuse the
// second.
TEST_F(AssetBundleManagerTest, TwoAsynchronousLoadsOfOneClosedBundleOpenItOnce) {
    Build({{"B", CacheType::None, {}}, {"A", CacheType::None, {"B"}}});
    std::vector<std::shared_ptr<engine::Object>> got;
    auto store = [&](std::shared_ptr<engine::Object> o) { got.push_back(o); };
    Cache().LoadAssetAsync(InfoOf("A", "p/A.txt"), AssetType::Of<engine::TextAsset>(), store);
    Cache().LoadAssetAsync(InfoOf("A", "p/A.txt"), AssetType::Of<engine::TextAsset>(), store);
    // The mark is set inside the call itself, before any frame runs, so even a load started right
    // afterwards sees it.
    EXPECT_TRUE(Cache().GetAssetBundleInfo("A")->isLoading);
    StepUntil([&] { return got.size() == 2; });
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0] && got[0] == got[1]);
    EXPECT_EQ(log.Count("AssetBundleManager._LoadAssetBundleAsync " + (dir / "data" / "bundle" / "A").generic_string()), 1);
    EXPECT_EQ(log.Count("AssetBundleManager.LoadAssetBundleAsync async load done bundle: A"), 1);
    EXPECT_EQ(log.Count("AssetBundleManager.LoadAssetBundleAsync async load done bundle: B"), 1);
    EXPECT_EQ(Cache().GetAssetBundleInfo("B")->depended, std::set<std::string>{"A"});
    EXPECT_FALSE(log.Contains("already loaded"));
}

// The synchronous load can't wait for frames, so it finishes the open itself. The asynchronous one
// must then take over that bundle, leaving exactly one loaded and the loading mark cleared.
TEST_F(AssetBundleManagerTest, ASynchronousOpenDuringAnAsynchronousOneWins) {
    Build({{"P", CacheType::None, {}}});
    bool called = false;
    Cache().LoadAssetAsync(InfoOf("P", "p/P.txt"), AssetType::Of<engine::TextAsset>(), [&](auto o) { called = o != nullptr; });
    ASSERT_TRUE(Cache().GetAssetBundleInfo("P")->isLoading);
    ASSERT_TRUE(LoadFrom("P"));
    // Kept for comparison: the late asynchronous open must not replace the bundle on the record.
    auto syncBundle = Cache().GetAssetBundleInfo("P")->bundle;
    StepUntil([&] { return called; });
    EXPECT_TRUE(called);
    EXPECT_EQ(Cache().GetAssetBundleInfo("P")->bundle, syncBundle);
    EXPECT_FALSE(Cache().GetAssetBundleInfo("P")->isLoading);
    EXPECT_EQ(engine::AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
}

// On failure the callback isn't run, not even with null. A caller that has to notice the failure
// must watch the task.
TEST_F(AssetBundleManagerTest, AFailedAsynchronousOpenEndsWithoutCallback) {
    Build({{"P", CacheType::None, {}, false}});
    bool called = false;
    auto task = Cache().LoadAssetAsync(InfoOf("P", "p/P.txt"), AssetType::Of<engine::Object>(), [&](auto) { called = true; });
    StepUntil([&] { return !task.IsRunning(); });
    EXPECT_FALSE(task.IsRunning());
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains("AssetBundleManager.LoadAssetBundleAsync can't async load bundle: P"));
    auto r = Cache().GetAssetBundleInfo("P");
    // Both marks have to be clear, or later loads would take the bundle for open or wait for an
    // open that has ended.
    EXPECT_FALSE(r->isDone || r->isLoading);
}

// Stops a load at its two stages: first while the bundle is opening, then while the asset loads
// and a reference is held. A mark left from the first would hold up later loads, and a reference
// left from the second would keep the bundle open for good.
TEST_F(AssetBundleManagerTest, StoppedLoadsLeaveNoMarksOnTheirRecords) {
    Build({{"P", CacheType::None, {}}});
    auto r = Cache().GetAssetBundleInfo("P");
    Cache().LoadAssetAsync(InfoOf("P", "p/P.txt"), AssetType::Of<engine::Object>(), [](auto) {});
    ASSERT_TRUE(r->isLoading);
    CoroutineHelper::StopAll();  // as at a restart
    EXPECT_FALSE(r->isLoading);

    Cache().LoadAssetAsync(InfoOf("P", "p/P.txt"), AssetType::Of<engine::Object>(), [](auto) {});
    // Ref reaches 1 once the bundle is open and the asset load has begun, which is the second
    // stage.
    StepUntil([&] { return r->Ref() == 1; });
    ASSERT_EQ(r->Ref(), 1);
    CoroutineHelper::StopAll();
    EXPECT_EQ(r->Ref(), 0);
    XLoader::Update();
    EXPECT_FALSE(IsOpen("P"));

    bool called = false;  // a later load is not held up by the stopped ones
    Cache().LoadAssetAsync(InfoOf("P", "p/P.txt"), AssetType::Of<engine::Object>(), [&](auto o) { called = o != nullptr; });
    StepUntil([&] { return called; });
    EXPECT_TRUE(called);
}

TEST_F(AssetBundleManagerTest, AnOpenThatOutlivesARebuildClosesWhatItGot) {
    Build({{"P", CacheType::None, {}}});
    Cache().LoadAssetAsync(InfoOf("P", "p/P.txt"), AssetType::Of<engine::Object>(), [](auto) {});
    // Replaces the records, so the open in flight belongs to a record the cache no longer has.
    // Nobody could release the bundle it gets, so it must close it itself.
    Cache().Initialize();  // a manifest reload while the open is in flight
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_TRUE(LoadFrom("P"));  // the fresh record can open the file
}

TEST_F(AssetBundleManagerTest, ABundledSceneLoadsWithProgressAndReleasesItsReference) {
    AddPack("S", CacheType::InScene);
    // Overwrites the file AddPack has just written, because AddPack puts its entries under
    // BundledRes and a scene lies under Scenes. The scene and the pack must both be in the
    // manifest before Initialize.
    testing_support::WriteBundle(dir / "data" / "bundle" / "S",
                                 {{"Assets/Linked/Scenes/Battle.scene.json", R"({"objects": [{"name": "Arena"}]})"}});
    auto scene = std::make_shared<XManifest::Scene>();
    scene->name = "Battle";
    scene->bundle = "S";
    XManifest::Instance().Add(scene);
    Cache().Initialize();

    std::vector<float> progress;
    auto task = Cache().LoadScene(scene, [&](float p) { progress.push_back(p); });
    StepUntil([&] { return !task.IsRunning(); });
    ASSERT_FALSE(progress.empty());
    // The last report is exactly 1, so a progress display can rely on reaching its end.
    EXPECT_EQ(progress.back(), 1.0f);
    ASSERT_NE(engine::SceneManager::GetActiveScene(), nullptr);
    EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), "Battle");
    EXPECT_EQ(Cache().GetAssetBundleInfo("S")->Ref(), 0);
    // With the reference gone the bundle still stays, because it is InScene and no scene release
    // has run since.
    EXPECT_TRUE(IsOpen("S"));
}

}  // namespace
}  // namespace loading_test
