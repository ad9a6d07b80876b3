// Bundles: asset kinds, sharing, unloading with and without the loaded assets,
// asynchronous opens and reads on the loader thread, unload of unused assets.
#include <thread>

#include "engine/asset_bundle.h"
#include "engine/data_asset.h"
#include "engine/game_object.h"
#include "engine/json_fields.h"
#include "engine/prefab.h"
#include "engine/scene.h"
#include "engine/sprite_atlas.h"
#include "engine/text_asset.h"
#include "engine/assets/assets_fixture.h"

namespace assets_test {
namespace {

using engine::AssetBundle;
using engine::AssetType;

// Writes small bundle files to disk, opens them at once or through the loader thread, and checks
// what loading and unloading do to the assets. WriteBundle turns a list of entries like this one
// into a file whose path goes to AssetBundle; assets are then asked for by entry path and kind.
// Loaded assets are also kept by a store outside the bundle, so they can outlast it. Asynchronous
// requests finish only while StepUntil steps frames. A file must be unloaded before it can be
// opened again.
const testing_support::BundleFiles kMixed = {
    {"Assets/Linked/BundledRes/config/items.bytes", "raw\x01\x02"},
    {"Assets/Linked/BundledRes/ui/panel/main.prefab", R"({"name": "main", "children": [{"name": "title"}]})"},
    {"Assets/Linked/BundledRes/config/weapon.asset", R"({"class": "TestConfig", "fields": {"power": 7, "label": "rifle"}})"},
    {"Assets/Linked/BundledRes/spriteatlas/icons.spriteatlas",
     R"({"tag": "icons", "width": 64, "height": 32, "sprites": [{"name": "gun", "rect": [0, 0, 32, 32]}]})"},
};

// One entry with the kind it must load as and a kind it must be refused as. otherType must not be
// a base of type, since a base such as Object is accepted too.
struct KindCase {
    const char* entry;
    const AssetType& type;
    const AssetType& otherType;
};

TEST_F(AssetsTest, EachExtensionLoadsItsKindAndNoOther) {
    auto bundle = AssetBundle::LoadFromFile(WriteBundle("mixed", kMixed));
    ASSERT_TRUE(bundle);
    const KindCase cases[] = {
        {"Assets/Linked/BundledRes/config/items.bytes", AssetType::Of<engine::TextAsset>(), AssetType::Of<engine::Prefab>()},
        {"Assets/Linked/BundledRes/ui/panel/main.prefab", AssetType::Of<engine::Prefab>(), AssetType::Of<engine::TextAsset>()},
        {"Assets/Linked/BundledRes/config/weapon.asset", AssetType::Of<TestConfig>(), AssetType::Of<engine::SpriteAtlas>()},
        {"Assets/Linked/BundledRes/spriteatlas/icons.spriteatlas", AssetType::Of<engine::SpriteAtlas>(),
         AssetType::Of<engine::DataAsset>()},
    };
    for (const auto& c : cases) {
        // Adds the entry's path to any failure in this round, as the checks are the same for all
        // cases.
        SCOPED_TRACE(c.entry);
        auto asset = bundle->LoadAsset(c.entry, c.type);
        ASSERT_TRUE(asset);
        EXPECT_TRUE(c.type.Accepts(asset.get()));
        // Object is the common base, so asking for it succeeds whatever the entry holds.
        EXPECT_TRUE(bundle->LoadAsset(c.entry, AssetType::Of<engine::Object>()));
        EXPECT_FALSE(bundle->LoadAsset(c.entry, c.otherType));
    }
    auto config = bundle->LoadAsset<TestConfig>("Assets/Linked/BundledRes/config/weapon.asset");
    EXPECT_EQ(config->power, 7);
    EXPECT_EQ(config->label, "rifle");
    EXPECT_EQ(config->className(), "TestConfig");
    // The asset's name is its file name without folder and extension, while className comes from
    // the JSON.
    EXPECT_EQ(config->GetName(), "weapon");
    auto atlas = bundle->LoadAsset<engine::SpriteAtlas>("Assets/Linked/BundledRes/spriteatlas/icons.spriteatlas");
    // The atlas lists the sprite as "gun"; a lookup with an image extension finds the same one.
    ASSERT_TRUE(atlas->GetSprite("gun.png"));
    EXPECT_EQ(atlas->GetSprite("gun")->rect(), (engine::Sprite::Rect{0, 0, 32, 32}));
    auto text = bundle->LoadAsset<engine::TextAsset>("Assets/Linked/BundledRes/config/items.bytes");
    // The two control bytes must come through unchanged, so the content is not cleaned up as text.
    EXPECT_EQ(text->text(), std::string("raw\x01\x02"));
    EXPECT_FALSE(bundle->LoadAsset("Assets/Linked/BundledRes/missing.txt", AssetType::Of<engine::Object>()));
    bundle->Unload(false);
}

TEST_F(AssetsTest, AnAssetIsOneObjectWhileHeldAndNamesIgnoreCase) {
    auto bundle = AssetBundle::LoadFromFile(WriteBundle("mixed", kMixed));
    auto a = bundle->LoadAsset<engine::TextAsset>("Assets/Linked/BundledRes/config/items.bytes");
    // The path differs from the first only in case. a still holds the asset, so the second load
    // must return that very object and not a new copy.
    auto b = bundle->LoadAsset<engine::TextAsset>("assets/linked/bundledres/CONFIG/items.bytes");
    EXPECT_EQ(a, b);
    bundle->Unload(false);
}

TEST_F(AssetsTest, UnloadKeepsTakenAssetsAliveUnlessAskedToDestroyThem) {
    const std::string path = WriteBundle("mixed", kMixed);
    auto bundle = AssetBundle::LoadFromFile(path);
    auto prefab = bundle->LoadAsset<engine::Prefab>("Assets/Linked/BundledRes/ui/panel/main.prefab");
    // With false only the bundle is closed: the prefab already taken stays usable, as the
    // Instantiate below shows.
    bundle->Unload(false);
    // The handle itself remains valid after unloading and can still be asked for its state.
    EXPECT_FALSE(bundle->isLoaded());
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    ASSERT_FALSE(prefab->IsDestroyed());
    auto instance = prefab->Instantiate();
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->name(), "main");

    auto again = AssetBundle::LoadFromFile(path);  // the file is free again
    ASSERT_TRUE(again);
    auto text = again->LoadAsset<engine::TextAsset>("Assets/Linked/BundledRes/config/items.bytes");
    // With true the assets loaded through this bundle are destroyed even though text still points
    // to one; the pointer stays valid but the object reports itself destroyed. The prefab came
    // through the earlier opening of the same file, so it is left alone.
    again->Unload(true);
    EXPECT_TRUE(text->IsDestroyed());
    EXPECT_FALSE(prefab->IsDestroyed());
}

TEST_F(AssetsTest, AFileIsLoadedAsOneBundleAtATime) {
    const std::string path = WriteBundle("mixed", kMixed);
    auto first = AssetBundle::LoadFromFile(path);
    ASSERT_TRUE(first);
    EXPECT_FALSE(AssetBundle::LoadFromFile(path));
    EXPECT_TRUE(log.Contains("already loaded"));
    // The asynchronous way refuses an open file too, but reports it differently: the request
    // exists and completes, and its bundle is null.
    auto request = AssetBundle::LoadFromFileAsync(path);
    StepUntil([&] { return request->isDone(); });
    EXPECT_FALSE(request->assetBundle());
    first->Unload(false);
}

TEST_F(AssetsTest, AsynchronousOpenAndReadCompleteOnTheMainThreadInALaterFrame) {
    const std::string path = WriteBundle("mixed", kMixed);
    auto open = AssetBundle::LoadFromFileAsync(path);
    EXPECT_FALSE(open->isDone());
    std::thread::id completedOn;
    // A default thread id stands for no thread, so the comparison below also fails if the callback
    // never ran.
    open->OnCompleted([&](engine::AsyncOperation&) { completedOn = std::this_thread::get_id(); });
    // Exactly one frame: the result is not handed over at the call, however small the file, but in
    // the next step.
    EXPECT_EQ(StepUntil([&] { return open->isDone(); }), 1);
    EXPECT_EQ(completedOn, std::this_thread::get_id());
    ASSERT_TRUE(open->assetBundle());

    auto read = open->assetBundle()->LoadAssetAsync("Assets/Linked/BundledRes/config/weapon.asset",
                                                    AssetType::Of<TestConfig>());
    EXPECT_FALSE(read->isDone());
    EXPECT_EQ(StepUntil([&] { return read->isDone(); }), 1);
    auto config = engine::AssetCast<TestConfig>(read->asset());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->power, 7);
    // Asked again while held: the same object, still in a later frame.
    auto again = open->assetBundle()->LoadAssetAsync("Assets/Linked/BundledRes/config/weapon.asset",
                                                     AssetType::Of<engine::Object>());
    EXPECT_FALSE(again->isDone());
    StepUntil([&] { return again->isDone(); });
    EXPECT_EQ(again->asset(), read->asset());
    open->assetBundle()->Unload(false);
}

TEST_F(AssetsTest, AReadInFlightFinishesAfterItsBundleWasUnloaded) {
    const std::string path = WriteBundle("mixed", kMixed);
    auto bundle = AssetBundle::LoadFromFile(path);
    auto read = bundle->LoadAssetAsync("Assets/Linked/BundledRes/config/items.bytes", AssetType::Of<engine::TextAsset>());
    // Unloaded before any frame was stepped, so the read can't have completed yet. It must still
    // deliver its asset, and the file must be free to open afterwards.
    bundle->Unload(false);
    StepUntil([&] { return read->isDone(); });
    ASSERT_TRUE(read->asset());
    EXPECT_TRUE(AssetBundle::LoadFromFile(path));
}

TEST_F(AssetsTest, FailedOpensAndReadsCompleteWithNothing) {
    // One file does not exist and the other exists but is no archive. Both requests must complete,
    // or code waiting on isDone would wait forever.
    auto missing = AssetBundle::LoadFromFileAsync(BundlePath("absent"));
    auto notZip = dir.Write("bundles/text", "not a zip archive");
    auto broken = AssetBundle::LoadFromFileAsync(notZip.string());
    StepUntil([&] { return missing->isDone() && broken->isDone(); });
    EXPECT_FALSE(missing->assetBundle());
    EXPECT_FALSE(broken->assetBundle());
    // Counted before the opens below, so the two messages belong to the two asynchronous failures.
    EXPECT_EQ(log.Count("[AssetBundle] can't open"), 2);
    EXPECT_FALSE(AssetBundle::LoadFromFile(""));

    auto bundle = AssetBundle::LoadFromFile(WriteBundle("mixed", kMixed));
    // An entry that is not in the bundle still gives a request, which completes in a later frame
    // with a null asset.
    auto none = bundle->LoadAssetAsync("Assets/Linked/BundledRes/absent.txt", AssetType::Of<engine::Object>());
    EXPECT_FALSE(none->isDone());
    StepUntil([&] { return none->isDone(); });
    EXPECT_FALSE(none->asset());
    bundle->Unload(false);
}

TEST_F(AssetsTest, UnloadUnusedFreesOnlyWhatNothingHolds) {
    auto bundle = AssetBundle::LoadFromFile(WriteBundle("mixed", kMixed));
    auto kept = bundle->LoadAsset<engine::TextAsset>("Assets/Linked/BundledRes/config/items.bytes");
    // Only a weak pointer is kept, so the test itself does not hold the asset and can see when it
    // is freed.
    std::weak_ptr<engine::Object> dropped =
        bundle->LoadAsset("Assets/Linked/BundledRes/config/weapon.asset", AssetType::Of<engine::Object>());
    std::weak_ptr<engine::Object> atlas =
        bundle->LoadAsset("Assets/Linked/BundledRes/spriteatlas/icons.spriteatlas", AssetType::Of<engine::Object>());
    // Closing the bundle first shows that it is the store, not the bundle, that keeps the two
    // assets alive.
    bundle->Unload(false);
    EXPECT_FALSE(dropped.expired());  // the store keeps them until asked
    // The text, the config and the atlas; the prefab in the same file was never asked for and does
    // not count.
    EXPECT_EQ(engine::Assets::LoadedCount(), 3);

    // Frees the config and the atlas, which have no holder besides the store, and spares the text
    // held by kept: 3 - 2 = 1 left.
    auto op = engine::SceneManager::UnloadUnusedAssets();
    StepUntil([&] { return op->isDone(); });
    EXPECT_TRUE(dropped.expired());
    EXPECT_TRUE(atlas.expired());
    EXPECT_EQ(kept->text(), std::string("raw\x01\x02"));
    EXPECT_EQ(engine::Assets::LoadedCount(), 1);
    kept.reset();
    // The direct call frees at once and returns how many assets it freed: with kept released, the
    // last one goes.
    EXPECT_EQ(engine::Assets::UnloadUnused(), 1);
}

TEST_F(AssetsTest, ScenesInLoadedBundlesAreFoundByName) {
    auto bundle = AssetBundle::LoadFromFile(
        WriteBundle("scenes", {{"Assets/Linked/Scenes/Battle.scene.json", R"({"objects": [{"name": "Arena"}]})"}}));
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->GetAllScenePaths(), std::vector<std::string>{"Assets/Linked/Scenes/Battle.scene.json"});
    // The scene is found by its bare name: folder and ".scene.json" are left off the path stored
    // in the bundle.
    auto* scene = engine::SceneManager::LoadScene("Battle");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->name(), "Battle");
    EXPECT_NE(engine::GameObject::Find("Arena"), nullptr);
    bundle->Unload(false);
    // The name is resolved only through bundles that are open now, so it finds nothing after the
    // unload, although the scene was loaded before.
    EXPECT_EQ(engine::SceneManager::LoadScene("Battle"), nullptr);
}

}  // namespace
}  // namespace assets_test
