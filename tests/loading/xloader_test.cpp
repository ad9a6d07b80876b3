// The asset loader: path forms and lookups through the manifest, every location,
// asynchronous and grouped loads, scenes, sprites and the loader's life cycle.
#include <chrono>
#include <thread>

#include "core/coroutine_helper.h"
#include "engine/prefab.h"
#include "engine/scene.h"
#include "engine/sprite_atlas.h"
#include "engine/text_asset.h"
#include "loading/buffer_asset.h"
#include "loading/loading_fixture.h"
#include "util/ghelper.h"

namespace loading_test {
namespace {

using engine::AssetType;

std::string Text(const std::shared_ptr<engine::Object>& o) {
    if (auto t = engine::AssetCast<engine::TextAsset>(o)) return t->text();
    // The null check on bytes() has to come before begin() and end(): a BufferAsset can exist
    // without a buffer, as the load of "cfg/none" further down shows.
    if (auto b = engine::AssetCast<BufferAsset>(o); b && b->bytes()) return {b->bytes()->begin(), b->bytes()->end()};
    return "<none>";
}

const char* kPanel = R"({"name": "main"})";
// The tag has to equal the name passed to RequestAtlas and the name of the sprite pack, "icons".
// Of the sprites asked for below, "gun" is in this list and "axe" is not.
const char* kAtlas = R"({"tag": "icons", "sprites": [{"name": "gun"}, {"name": "knife"}]})";

class XLoaderTest : public LoadingTest {
protected:
    // Packs and files are registered before Cache().Initialize(). A test that adds a pack of its
    // own afterwards calls Initialize() again, so that the cache takes up the new one.
    void SetUp() override {
        LoadingTest::SetUp();
        AddPack("ui", CacheType::None, {},
                {{"ui/panel/main.prefab", kPanel}, {"config/items.bytes", "items"},
                 {"spriteatlas/icons.spriteatlas", kAtlas}});
        // The entry and the bytes are separate: the manifest knows "files/abc", while the content
        // lies in data/files/abc on disk. A test can therefore delete the file and keep the entry.
        auto file = std::make_shared<XManifest::File>();
        file->name = "files/abc";
        file->location = Location::Data;
        XManifest::Instance().Add(file);
        dir.Write("data/files/abc", "script bytes");
        Cache().Initialize();
    }
};

struct PathCase {
    const char* path;
    const AssetType& type;
    std::string expected;  // Text() of the result, "<none>" for a failed load
};

// Three spellings, "config/items.bytes", "config/items" and "config/items.prefab", reach the same
// manifest entry, because the extension is dropped for the lookup. The log line still shows the
// path as the caller wrote it.
TEST_F(XLoaderTest, PathsAreLookedUpWithoutExtensionAndLoadedWithIt) {
    const PathCase cases[] = {
        {"ui/panel/main", AssetType::Of<engine::Prefab>(), "<none>"},  // a prefab: Text() knows no text
        {"config/items.bytes", AssetType::Of<engine::TextAsset>(), "items"},
        {"config/items", AssetType::Of<engine::TextAsset>(), "items"},
        {"config/items.prefab", AssetType::Of<engine::Object>(), "items"},  // the key decides, not the extension
        {"files/abc", AssetType::Of<engine::Prefab>(), "script bytes"},  // Data: bytes whatever was asked
        {"files/abc.lua", AssetType::Of<BufferAsset>(), "script bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared for each row, so that the expected line can't come from an earlier one.
        log.Clear();
        EXPECT_EQ(Text(XLoader::Load(c.path, c.type)), c.expected);
        EXPECT_TRUE(log.Contains(std::string("[XLoader] Load: (") + c.path + " : " + c.type.name() + ")"));
    }
    auto prefab = XLoader::Load<engine::Prefab>("ui/panel/main");
    ASSERT_TRUE(prefab);
    EXPECT_TRUE(log.Contains("[XLoader] (ui/panel/main : Prefab) Loaded."));
    // An entry in a bundle must fit the requested type, or the load gives null. That differs from
    // the Data entry above, which gave its bytes even when a Prefab was asked for.
    EXPECT_FALSE(XLoader::Load<engine::TextAsset>("ui/panel/main"));
    EXPECT_TRUE(log.Contains("[XLoader] Can't find ui/panel/main in Location(Bundle)"));
}

// The pack's name is the MD5 of the folder with its slash replaced by an underscore: "extra/icons"
// becomes "extra_icons". That lets the loader work out the pack from the path alone when the
// manifest has no entry for it.
TEST_F(XLoaderTest, AnUnindexedPathOfAPackIsIndexedAfterItsFirstLoad) {
    const std::string pack = GHelper::Md5Sum("extra_icons");
    AddPack(pack, CacheType::None, {}, {});
    // The asset is written into the bundle but not listed in AddPack, so the manifest can't know
    // it in advance.
    testing_support::WriteBundle(dir / "data" / "bundle" / pack, {{"Assets/Linked/BundledRes/extra/icons/a.txt", "a"}});
    Cache().Initialize();

    // The failed load comes first and must leave no index entry behind. Otherwise a wrong path
    // would be found in the manifest from then on.
    EXPECT_FALSE(XLoader::Load("extra/icons/b.txt", AssetType::Of<engine::Object>()));
    EXPECT_TRUE(log.Contains("[XLoader] Can't find extra/icons/b in Resources"));
    EXPECT_FALSE(XManifest::Instance().Find("extra/icons/b"));

    EXPECT_EQ(Text(XLoader::Load("extra/icons/a.txt", AssetType::Of<engine::TextAsset>())), "a");
    // The new entry is keyed without the extension, while fullName keeps it: "extra/icons/a" leads
    // to "extra/icons/a.txt".
    auto info = XManifest::Instance().Find("extra/icons/a");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->location, Location::Bundle);
    EXPECT_EQ(info->bundle, pack);
    EXPECT_EQ(info->fullName, "extra/icons/a.txt");

    EXPECT_FALSE(XLoader::Load("nowhere/x.txt", AssetType::Of<engine::Object>()));
    EXPECT_TRUE(log.Contains("[XLoader] Can't find bundle " + GHelper::Md5Sum("nowhere")));
}

// Two routes lead to the files under res/: the DoNotPack rule for "cfg", which needs no entry for
// each file, and a pack whose location is Resource, which lists ui/icon.txt.
TEST_F(XLoaderTest, BuiltInResourcesAnswerUnpackedPathsAndResourcePacks) {
    XManifest::Instance().AddBundleRule(BundlePackRule("cfg", BundlePackRuleDefine::DoNotPack));
    AddPack("builtin", CacheType::None, {}, {{"ui/icon.txt", ""}}, Location::Resource);
    dir.Write("res/cfg/text.txt", "built in");
    dir.Write("res/ui/icon.txt", "icon");

    EXPECT_EQ(Text(XLoader::Load("cfg/text", AssetType::Of<BufferAsset>())), "built in");
    auto empty = XLoader::Load<BufferAsset>("cfg/none");
    ASSERT_TRUE(empty);  // a container, with a null buffer
    EXPECT_FALSE(empty->bytes());
    EXPECT_EQ(Text(XLoader::Load("cfg/text", AssetType::Of<engine::TextAsset>())), "built in");
    EXPECT_EQ(Text(XLoader::Load("ui/icon", AssetType::Of<engine::TextAsset>())), "icon");
    // The same missing path gives null for a TextAsset but a container for a BufferAsset. Callers
    // who ask for a BufferAsset must therefore test bytes() as well as the pointer.
    EXPECT_FALSE(XLoader::Load("cfg/none", AssetType::Of<engine::TextAsset>()));
    EXPECT_TRUE(log.Contains("[XLoader] Can't find cfg/none in Resources"));
}

// Entries are put straight into the fast index, to reach locations that the fixture's packs don't
// produce. The first is added as "s/x.txt" and found as "s/x", so the index drops the extension
// too.
TEST_F(XLoaderTest, LocationsWithoutAnAssetReportWhereTheyLooked) {
    XManifest::AssetInfo streaming;
    streaming.location = Location::Streaming;
    streaming.fullName = "s/x.txt";
    XManifest::Instance().AddFastIndex("s/x.txt", streaming);
    XManifest::AssetInfo outside;
    outside.location = Location::Data;
    outside.fullName = "../secret";
    XManifest::Instance().AddFastIndex("o/x", outside);
    // "../secret" leads out of data/ to this file. Because it exists, the null result below comes
    // from the refusal and not from a file that isn't there.
    dir.Write("secret", "not for scripts");

    EXPECT_FALSE(XLoader::Load("s/x", AssetType::Of<engine::Object>()));
    EXPECT_TRUE(log.Contains("[XLoader] Can't find s/x in Location(Streaming)"));
    EXPECT_FALSE(XLoader::Load("o/x", AssetType::Of<engine::Object>()));
    EXPECT_TRUE(log.Contains("[XLoader] refused the data path ../secret"));
    // Only the file goes; the manifest entry stays. The lookup still succeeds, and the failure is
    // reported for the Data location.
    std::filesystem::remove(dir / "data" / "files" / "abc");
    EXPECT_FALSE(XLoader::Load("files/abc", AssetType::Of<BufferAsset>()));
    EXPECT_TRUE(log.Contains("[XLoader] Can't find files/abc in Location(Data)"));
    EXPECT_FALSE(XLoader::Load("", AssetType::Of<engine::Object>()));
    EXPECT_TRUE(log.Contains("[XLoader.Load] sent empty/null path!"));
}

// Slot i of the result belongs to path i. A failed load keeps its slot as null, so "files/abc"
// stays at index 2 although index 1 failed.
TEST_F(XLoaderTest, LoadMultiKeepsPathOrder) {
    auto results = XLoader::LoadMulti({"config/items.bytes", "missing/x", "files/abc"});
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(Text(results[0]), "items");
    EXPECT_FALSE(results[1]);
    EXPECT_EQ(Text(results[2]), "script bytes");
}

// --- asynchronous -------------------------------------------------------------

TEST_F(XLoaderTest, AsynchronousLoadsDeliverLaterAndFailFastWithoutAnEngineOperation) {
    bool emptyCalled = false;
    XLoader::LoadAsync("", AssetType::Of<engine::Object>(), [&](auto o) { emptyCalled = o == nullptr; });
    EXPECT_TRUE(emptyCalled);  // inside the call

    std::shared_ptr<engine::Object> bundled;
    int32_t param = -1;
    // The integer is handed back unchanged with the object, so one callback can tell several
    // requests apart. param starts at -1, so 7 can only have come through the callback.
    XLoader::_LoadAsync("config/items.bytes", AssetType::Of<engine::TextAsset>(),
                        [&](auto o, int32_t p) { bundled = o, param = p; }, 7);
    std::shared_ptr<BufferAsset> data;
    bool dataCalled = false;
    XLoader::LoadAsync<BufferAsset>("files/abc", [&](std::shared_ptr<BufferAsset> b) { data = b, dataCalled = true; });
    // An existing path isn't delivered inside the call, unlike the empty one above. Callers can't
    // count on the result until frames have run.
    EXPECT_FALSE(bundled);
    StepUntil([&] { return bundled != nullptr; });
    EXPECT_EQ(Text(bundled), "items");
    EXPECT_EQ(param, 7);
    // StepUntil waited for the bundled asset alone, so this also requires that the Data load ended
    // no later than that one.
    ASSERT_TRUE(dataCalled);
    EXPECT_EQ(Text(data), "script bytes");

    bool missingCalled = false;
    // The flag is set from !o, so being called isn't enough: the callback has to receive null.
    XLoader::LoadAsync("config/absent.txt", AssetType::Of<engine::Object>(), [&](auto o) { missingCalled = !o; });
    StepUntil([&] { return missingCalled; });
    EXPECT_TRUE(missingCalled);
}

// Here the folder has a single level, so the pack is the MD5 of "extra". The request carries no
// extension, and the ".prefab" in the new entry's fullName comes from the asset found in the
// bundle.
TEST_F(XLoaderTest, AsynchronousLoadOfAnUnindexedPackPathIndexesIt) {
    const std::string pack = GHelper::Md5Sum("extra");
    AddPack(pack, CacheType::None, {}, {});
    testing_support::WriteBundle(dir / "data" / "bundle" / pack, {{"Assets/Linked/BundledRes/extra/w.prefab", kPanel}});
    Cache().Initialize();
    std::shared_ptr<engine::Object> got;
    XLoader::LoadAsync("extra/w", AssetType::Of<engine::Prefab>(), [&](auto o) { got = o; });
    StepUntil([&] { return got != nullptr; });
    ASSERT_TRUE(got);
    auto info = XManifest::Instance().Find("extra/w");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->fullName, "extra/w.prefab");
}

TEST_F(XLoaderTest, LoadMultiAsyncDeliversEveryPathInOrder) {
    bool emptyDone = false;
    // An empty list is answered before the call returns, so no frame is stepped here.
    XLoader::LoadMultiAsync({}, [&](std::vector<std::shared_ptr<engine::Object>> r) { emptyDone = r.empty(); });
    EXPECT_TRUE(emptyDone);

    std::vector<std::shared_ptr<engine::Object>> results;
    bool done = false;
    // The batch arrives in one callback once its paths are settled. A failed path neither stops
    // the others nor shifts them: it leaves null at index 1.
    XLoader::LoadMultiAsync({"ui/panel/main", "nothing/here.txt", "config/items.bytes"}, [&](auto r) {
        results = r;
        done = true;
    });
    EXPECT_FALSE(done);
    StepUntil([&] { return done; });
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(engine::AssetCast<engine::Prefab>(results[0]));
    EXPECT_FALSE(results[1]);
    EXPECT_EQ(Text(results[2]), "items");
}

// --- scenes -------------------------------------------------------------------

class XLoaderSceneTest : public XLoaderTest {
protected:
    void SetUp() override {
        XLoaderTest::SetUp();
        // The engine itself knows only "Native". "Missing" is in neither this source nor the
        // manifest, so it takes the native route and fails there.
        engine::SceneManager::SetSceneSource([](const std::string& name) -> std::optional<std::string> {
            if (name == "Native") return R"({"objects": [{"name": "Lobby"}]})";
            return std::nullopt;
        });
        AddPack("scenes", CacheType::InScene);
        testing_support::WriteBundle(dir / "data" / "bundle" / "scenes",
                                     {{"Assets/Linked/Scenes/Battle.scene.json", R"({"objects": [{"name": "Arena"}]})"}});
        AddPack("builtin", CacheType::None, {}, {}, Location::Resource);
        // The two entries choose different routes: "Battle" lies in a bundle that can be opened,
        // while "Menu" belongs to a pack in the built-in resources, from which the loader refuses
        // to load a scene.
        AddScene("Battle", "scenes");
        AddScene("Menu", "builtin");
        Cache().Initialize();
    }
    static void AddScene(const std::string& name, const std::string& bundle) {
        auto scene = std::make_shared<XManifest::Scene>();
        scene->name = name;
        scene->bundle = bundle;
        XManifest::Instance().Add(scene);
    }
    // Gives an empty name when no scene is active, so that the tests can compare without a null
    // check.
    static std::string Active() {
        auto* s = engine::SceneManager::GetActiveScene();
        return s ? s->name() : "";
    }
};

TEST_F(XLoaderSceneTest, SynchronousSceneLoadsOnlyLoadScenesOutsideTheManifest) {
    ASSERT_TRUE(XLoader::Load("ui/panel/main", AssetType::Of<engine::Object>()));  // opens "ui" (None)
    // A bundled scene is refused in a synchronous load, yet the unused bundles are released all
    // the same. "ui" is closed even though no scene follows.
    XLoader::LoadScene("Battle");
    EXPECT_FALSE(IsOpen("ui"));  // released before the load
    EXPECT_NE(Active(), "Battle");
    EXPECT_TRUE(log.Contains("[XLoader] can't load scene in sync load Battle"));
    XLoader::LoadScene("Menu");
    EXPECT_TRUE(log.Contains("XLoader.LoadScene can't load bundled scene Menu in resource!"));
    XLoader::LoadScene("Native");
    EXPECT_EQ(Active(), "Native");
    EXPECT_TRUE(log.Contains("XLoader.LoadScene loading: Native"));
}

// expected is the value that the completion callback receives. logged is one line of the route
// taken, such as the start of the load or its refusal.
struct SceneCase {
    const char* name;
    bool withProgress;
    bool expected;
    const char* logged;
};

TEST_F(XLoaderSceneTest, AsynchronousSceneLoadsReportWhetherTheSceneBecameActive) {
    const SceneCase cases[] = {
        {"Battle", true, true, "XLoader.LoadScene bundle loading: Battle"},
        {"Battle", false, true, "XLoader.LoadScene Battle loaded"},
        {"Native", true, true, "XLoader.LoadScene native loading: Native"},
        {"Native", false, true, "XLoader.LoadScene Native loaded"},
        {"Menu", false, false, "XLoader.LoadScene can't load bundled scene Menu in resource!"},
        {"Missing", true, false, "XLoader.LoadScene native loading: Missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.withProgress ? " with progress" : ""));
        // Makes "Start" the active scene before each row. "Battle" and "Native" each come twice in
        // a row, and without this the second load could pass merely because the first had left the
        // scene active.
        engine::SceneManager::LoadSceneFromText("Start", R"({"objects": []})");
        log.Clear();
        // The optional keeps "not called yet" apart from "called with false", which "Menu" and
        // "Missing" need.
        std::optional<bool> result;
        std::vector<float> progress;
        XLoader::ProgressCallback onProgress;
        if (c.withProgress) onProgress = [&](float p) { progress.push_back(p); };
        XLoader::LoadSceneAsync(c.name, [&](bool ok) { result = ok; }, onProgress);
        StepUntil([&] { return result.has_value(); });
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.expected);
        EXPECT_TRUE(log.Contains(c.logged));
        // The last value is 1 even for "Missing", whose load fails. Progress therefore tells that
        // the load has ended, and only the completion callback tells whether it succeeded.
        if (c.withProgress) {
            ASSERT_FALSE(progress.empty());
            EXPECT_EQ(progress.back(), 1.0f);
        }
    }
    // "Battle" was loaded twice from this bundle. A count of 0 shows that each load gave its
    // reference back.
    EXPECT_EQ(Cache().GetAssetBundleInfo("scenes")->Ref(), 0);
}

// --- sprites and life cycle ---------------------------------------------------

class XLoaderSpriteTest : public XLoaderTest {
protected:
    void SetUp() override {
        XLoaderTest::SetUp();
        // packable ties the folder "image/icons" to this atlas. realName ends in ".png" while the
        // pack holds "spriteatlas/icons.spriteatlas"; the two meet because lookups drop the
        // extension.
        auto sprites = std::make_shared<XManifest::SpritePack>();
        sprites->name = "icons";
        sprites->realName = "spriteatlas/icons.png";
        sprites->packable = std::vector<std::string>{"image/icons"};
        XManifest::Instance().Add(sprites);
    }
};

TEST_F(XLoaderSpriteTest, ASpriteComesFromTheAtlasOfItsFolder) {
    std::shared_ptr<engine::Object> sprite;
    bool called = false;
    // The path has no manifest entry of its own. Its folder "image/icons" selects the atlas, and
    // the file name without extension, "gun", selects the sprite inside it.
    XLoader::LoadSpriteAsync("image/icons/gun.png", [&](auto o) { sprite = o, called = true; });
    StepUntil([&] { return called; });
    ASSERT_TRUE(engine::AssetCast<engine::Sprite>(sprite));
    EXPECT_EQ(sprite->GetName(), "gun");

    // sprite still holds "gun" at this point, so the null found afterwards shows that the callback
    // ran and overwrote it.
    called = false;
    XLoader::LoadSpriteAsync("image/icons/axe.png", [&](auto o) { sprite = o, called = true; });
    StepUntil([&] { return called; });
    EXPECT_TRUE(called);
    EXPECT_FALSE(sprite);

    called = false;
    // No atlas covers this folder, and the failure shows only in the log: the callback isn't
    // called. That is why a fixed three frames are stepped instead of waiting for the flag.
    XLoader::LoadSpriteAsync("image/other/gun.png", [&](auto) { called = true; });
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains("image/other/gun.png can't find any where"));

    std::shared_ptr<engine::Object> atlas;
    XLoader::LoadSpriteAsync("spriteatlas/icons", [&](auto o) { atlas = o; });  // indexed: the atlas itself
    StepUntil([&] { return atlas != nullptr; });
    EXPECT_TRUE(engine::AssetCast<engine::SpriteAtlas>(atlas));
}

TEST_F(XLoaderSpriteTest, InitializeRegistersTheAtlasHandlerAndClearRemovesItOnce) {
    // The manifest is saved and then cleared in memory, so the "ui" record found after
    // Initialize() can only have come from the file.
    ASSERT_TRUE(XManifest::Instance().Save((dir / "data" / "manifest").string()));
    XManifest::Instance().Clear();

    auto task = CoroutineHelper::Run(XLoader::Initialize());
    // Run() returns before the coroutine has ended, and hasInit() turns true only after further
    // frames.
    EXPECT_FALSE(XLoader::hasInit());
    StepUntil([&] { return !task.IsRunning(); });
    EXPECT_TRUE(XLoader::hasInit());
    EXPECT_TRUE(log.Contains("[XLoader] Initialize!"));
    EXPECT_TRUE(Cache().GetAssetBundleInfo("ui"));  // records from the reloaded manifest
    EXPECT_EQ(engine::SpriteAtlasManager::atlasRequested.size(), 1u);

    std::shared_ptr<engine::SpriteAtlas> delivered;
    // The atlas is delivered inside the call: delivered is checked with no frame stepped in
    // between.
    engine::SpriteAtlasManager::RequestAtlas("icons", [&](auto a) { delivered = a; });
    ASSERT_TRUE(delivered);
    EXPECT_EQ(delivered->tag(), "icons");
    EXPECT_TRUE(log.Contains("XLoader._SpriteAtlasRequested: icons"));
    engine::SpriteAtlasManager::RequestAtlas("nothing");
    EXPECT_TRUE(log.Contains("XLoader._SpriteAtlasRequested can't find spriteAtlas nothing in resource!"));

    // A second, foreign handler makes the double Clear() count. The size goes from 2 to 1 at the
    // first call, and the second must leave this handler alone.
    engine::SpriteAtlasManager::atlasRequested.Add([](std::string, engine::SpriteAtlasManager::Deliver) {});
    XLoader::Clear();
    XLoader::Clear();
    EXPECT_FALSE(XLoader::hasInit());
    EXPECT_EQ(engine::SpriteAtlasManager::atlasRequested.size(), 1u);  // only the other handler is left
}

// A manifest of over a megabyte is read on a worker: the frames go on with the old
// catalogue until one of them swaps the new one in.
TEST_F(XLoaderSpriteTest, InitializeReadsABigManifestOnAWorker) {
    XManifest::XManifestInfo big = XManifest::XManifestInfo::Init();
    for (int i = 0; i < 20000; ++i) {
        auto f = std::make_shared<XManifest::File>();
        // The long names provide the size. 20000 names of 44 to 48 bytes come to 948,890 bytes,
        // and the JSON around them has to carry the text past 1,048,576.
        f->name = "files/big_" + std::to_string(i) + "_0123456789abcdef0123456789abcdef";
        big.files.push_back(std::move(f));
    }
    const std::string text = big.ToJson(false);
    // Guards the premise: with a smaller text the checks on the worker below would mean nothing.
    ASSERT_GT(text.size(), size_t(1) << 20);
    dir.Write("data/manifest", text);

    auto task = CoroutineHelper::Run(XLoader::Initialize());
    EXPECT_TRUE(XManifest::Instance().GetPack("ui"));  // still the old catalogue
    EXPECT_FALSE(XManifest::Instance().GetFile("files/big_7_0123456789abcdef0123456789abcdef"));
    // The sleep gives the worker real time, which stepping frames alone would not. The bound of
    // 2000 frames ends the loop after some four seconds or more if the task never finishes.
    for (int frame = 0; frame < 2000 && task.IsRunning(); ++frame) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(task.IsRunning());
    EXPECT_TRUE(XLoader::hasInit());
    // The new catalogue replaces the old one instead of being merged into it: "ui" is gone, and
    // the count is exactly the 20000 files written above.
    EXPECT_FALSE(XManifest::Instance().GetPack("ui"));
    EXPECT_TRUE(XManifest::Instance().GetFile("files/big_7_0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(20000u, XManifest::Instance().GetFiles().size());
}

TEST_F(XLoaderTest, UpdateReleasesBundlesNoLongerInUse) {
    auto panel = XLoader::Load<engine::Prefab>("ui/panel/main");
    EXPECT_TRUE(IsOpen("ui"));
    // Holding the prefab doesn't keep its bundle open. Update() closes "ui" while panel is still
    // in use, and the prefab can be instantiated afterwards.
    XLoader::Update();
    EXPECT_FALSE(IsOpen("ui"));
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->Instantiate());
}

}  // namespace
}  // namespace loading_test
