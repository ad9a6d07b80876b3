// The game boots from a package salvo-pack built and loads, through the
// manifest, a Lua module, a data asset in a shipped bundle, a loose file and a
// scene in a shipped bundle.
#include <gtest/gtest.h>

#include "boot/game.h"
#include "boot/game_reloader.h"
#include "core/app_settings.h"
#include "core/callback_help.h"
#include "core/coroutine_helper.h"
#include "core/game_config.h"
#include "core/prefs_helper.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/net/http_client.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/ui/image.h"
#include "loading/asset_bundle_manager.h"
#include "loading/buffer_asset.h"
#include "loading/xloader.h"
#include "lua/lua_env.h"
#include "manifest/xmanifest.h"
#include "map/map_data.h"
#include "pack/pack_fixture.h"
#include "pack/pack_names.h"
#include "update/updater.h"
#include "util/ghelper.h"
#include "util/log.h"

namespace pack_test {
namespace {

std::string Text(const std::shared_ptr<BufferAsset>& b) {
    return b && b->bytes() ? std::string(b->bytes()->begin(), b->bytes()->end()) : std::string("(none)");
}

class BootFromPackage : public PackTest {
protected:
    void SetUp() override {
        PackTest::SetUp();
        ResetAll();
        // The entry module only marks that it ran: the sample's own restarts and quits.
        std::ofstream(project() / "Assets/Code/Lua/main.lua") << "booted = require('demo.greeting').Hello()\n";
        ASSERT_TRUE(Build());
        engine::Application::SetPackageRoot((out() / "package").string());
        fs::create_directories(dir / "device");
        engine::Application::SetPersistentDataPath((dir / "device").string());
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        GameConfig::versionRequestUrl() = "";  // no gateway: the update driver runs what is installed
    }
    void TearDown() override {
        Game::Cleanup();
        Game::DisposeLuaEnv();
        ResetAll();
        engine::Application::SetPackageRoot("");
        engine::Application::SetPersistentDataPath("");
    }
    static void ResetAll() {
        XLoader::Clear();
        AssetBundleManager::Instance().Reset();
        engine::Assets::Reset();
        engine::Engine::Reset();
        engine::net::HttpClient::Reset();
        XManifest::Instance().Reset();
        util::SetVerboseLog(true);
        PrefsHelper::Clear();
        CallbackHelp::Clear();
    }
    static void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine::Assets::WaitForLoaderIdle();
            engine::Engine::Step(1.0f / 60);
        }
    }
    // XLoader.Initialize as the game's frame task runs it: ready within three frames.
    static bool InitializeLoader() {
        bool ready = false;
        CoroutineHelper::Run([](bool& done) -> engine::Task<> {
            co_await XLoader::Initialize();
            done = true;
        }(ready));
        Frames(3);
        return ready;
    }
    engine::Services services_;  // the configuration, the run and the singletons from nothing
};

TEST_F(BootFromPackage, BootsAndLoadsModuleBundledAssetAndLooseFile) {
    ASSERT_NE(engine::SceneManager::LoadScene("Loader"), nullptr);
    Frames(10);
    lua::LuaEnv* env = Game::currentLuaEnv();
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetGlobal<std::string>("booted"), "hello from demo.greeting");

    ASSERT_TRUE(InitializeLoader());

    const std::string greeting = testing_support::ReadFile(project() / "Assets/Code/Lua/demo/greeting.lua");
    EXPECT_EQ(Text(XLoader::Load<BufferAsset>(pack::LuaAssetName("demo.greeting"))), greeting);
    EXPECT_EQ(Text(XLoader::Load<BufferAsset>("config/demo.asset")), "hello from a bundle");
    EXPECT_EQ(Text(XLoader::Load<BufferAsset>("data/welcome.txt")),
              testing_support::ReadFile(project() / "Assets/Linked/Resources/data/welcome.txt"));
    // Scripts reach the same through the loader's bindings.
    EXPECT_EQ(env->DoString<std::string>("return XLoader.Load('config/demo.asset', BufferAsset).bytes").value,
              "hello from a bundle");
    // The sample's battle map, a data asset of its own bundle.
    auto map = XLoader::Load<MapData>("map/battle01.asset");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->rooms.size(), 3u);
    EXPECT_EQ(map->CheckMapData(), 0);
    EXPECT_EQ(env->DoString<int>("return #XLoader.Load('map/battle01.asset', MapData).rooms").value, 3);
    // Its battle scene, listed in the manifest with its bundle: with it loaded the
    // check also looks for every cover object, and finds each.
    auto scene = XManifest::Instance().GetScene(map->sceneName);
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->bundle, GHelper::Md5Sum(std::string("scenes")));
    bool sceneLoaded = false;
    XLoader::LoadSceneAsync(map->sceneName, [&](bool loaded) { sceneLoaded = loaded; });
    Frames(10);
    ASSERT_TRUE(sceneLoaded);
    EXPECT_EQ(map->CheckMapData(), 0);
    for (const auto& blindage : map->blindages) EXPECT_NE(blindage->GetObject(), nullptr) << blindage->hierarchy;
    EXPECT_TRUE(log.Errors().empty()) << ::testing::PrintToString(log.Errors());
}

TEST_F(BootFromPackage, ImagesOfABundledSceneFindTheirBundledAtlas) {
    std::ofstream(project() / "Assets/Linked/BundledRes/config/bg.spriteatlas")
        << R"({"tag": "bg", "width": 64, "height": 32, "sprites": [{"name": "back", "rect": [0, 0, 32, 32]}]})";
    std::ofstream(project() / "Assets/Linked/BundledRes/scenes/Gallery.scene.json") << R"({"objects": [{"name": "UI",
        "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
        {"name": "Back", "components": [{"type": "RectTransform"}, {"type": "Image", "fields": {"sprite": "bg/back"}}]},
        {"name": "Whole", "components": [{"type": "RectTransform"}, {"type": "RawImage", "fields": {"texture": "bg"}}]}]}]})";
    ASSERT_TRUE(Build());
    auto& manifest = XManifest::Instance();
    ASSERT_NE(engine::SceneManager::LoadScene("Loader"), nullptr);
    Frames(10);
    ASSERT_TRUE(InitializeLoader());
    auto pack = manifest.GetSpritePack("bg");
    ASSERT_TRUE(pack) << "the atlas is listed by its tag";
    EXPECT_EQ(pack->realName, "config/bg.spriteatlas");

    bool sceneLoaded = false;
    XLoader::LoadSceneAsync("Gallery", [&](bool loaded) { sceneLoaded = loaded; });
    Frames(10);
    ASSERT_TRUE(sceneLoaded);
    auto* image = engine::GameObject::Find("UI/Back")->GetComponent<engine::ui::Image>();
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->GetName(), "back");
    auto* whole = engine::GameObject::Find("UI/Whole")->GetComponent<engine::ui::RawImage>();
    ASSERT_TRUE(whole->texture);
    EXPECT_EQ(whole->texture->width(), 64);
    EXPECT_TRUE(log.Errors().empty()) << ::testing::PrintToString(log.Errors());
}

}  // namespace
}  // namespace pack_test
