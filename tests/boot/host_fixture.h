#pragma once
// A package in a temporary folder (scenes "Loader" and "ReLoader", scripts under
// Resources/files listed in StreamingAssets/manifest), a writable data folder, and a fresh engine, so a test
// can boot the host frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "boot/game.h"
#include "boot/game_reloader.h"
#include "boot/region.h"
#include "core/app_settings.h"
#include "core/callback_help.h"
#include "core/coroutine_helper.h"
#include "core/game_config.h"
#include "core/prefs_helper.h"
#include "core/singleton_mng.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/net/http_client.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "lua/lua_env.h"
#include "manifest/xmanifest.h"
#include "platform/game_sdk.h"
#include "platform/platform_services.h"
#include "platform/platform_settings.h"
#include "platform/sdk_services.h"
#include "platform/ump_sdk.h"
#include "scripting/lua_file_picker.h"
#include "support/engine_fixture.h"
#include "support/test_env.h"
#include "update/updater.h"
#include "util/log.h"

namespace host_test {

inline const char* kLoaderScene = R"({
  "objects": [
    { "name": "Game", "components": [ { "type": "Game" } ] },
    { "name": "UI", "children": [
      { "name": "Canvas",
        "components": [ { "type": "CanvasScaler", "fields": { "referenceResolution": [1280, 720] } } ],
        "children": [
          { "name": "booting", "active": false },
          { "name": "prebreaking", "active": false }
        ] }
    ] }
  ]
})";

inline const char* kLoaderSceneWithoutBootPanel = R"({
  "objects": [ { "name": "Game", "components": [ { "type": "Game" } ] } ]
})";

class HostTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine::Application::SetPackageRoot(package_.str());
        engine::Application::SetPersistentDataPath(data_.str());
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        // Whatever a test boots, the probe never leaves the loopback.
        GameConfig::versionRequestUrl() = "";  // no gateway: the update driver runs what is installed
        package_.Write("Scenes/Loader.scene.json", kLoaderScene);
        package_.Write("Scenes/ReLoader.scene.json", R"({ "objects": [] })");
        Script("main", "");
    }

    void TearDown() override {
        Game::Cleanup();
        Game::DisposeLuaEnv();
        // SDKs first (their threads end), then the scene, then the queues.
        PlatformServices::Reset();
        EngineTest::TearDown();
        // Scripts are assets now: forget them (the manifest goes with the test's root), so the
        // next test reads its own.
        engine::Assets::Reset();
        engine::net::HttpClient::Reset();
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        engine::Application::SetPackageRoot("");
        engine::Application::SetPersistentDataPath("");
        util::SetVerboseLog(true);
        PrefsHelper::Clear();
        CallbackHelp::Clear();
    }

    // Stores a module of the package as the loader finds it: a built-in resource
    // listed in the shipped manifest.
    void Script(const std::string& module, const std::string& source) {
        const std::string asset = LuaFilePicker::AssetPath(module);
        package_.Write("Resources/" + asset, source);
        if (std::find(scripts_.begin(), scripts_.end(), asset) == scripts_.end()) scripts_.push_back(asset);
        std::string files;
        for (const std::string& name : scripts_)
            files += std::string(files.empty() ? "" : ",") + R"({"checksum": 0, "name": ")" + name +
                     R"(", "location": 0, "cacheType": 0, "packageType": 0, "compressionType": 0, "size": 0})";
        package_.Write("StreamingAssets/manifest", R"({"packs": [], "files": [)" + files +
                                                       R"(], "scenes": [], "spritePacks": [], "bundleRules": null})");
    }
    std::vector<std::string> scripts_;

    void Boot() { ASSERT_NE(engine::SceneManager::LoadScene("Loader"), nullptr); }

    // Boot step lines ("[Game] boot 5 LogDeviceInfo") -> their numbers, in order.
    std::vector<int> StepNumbers() const {
        std::vector<int> numbers;
        const std::string prefix = "[Game] boot ";
        for (const std::string& line : log_.Infos())
            if (line.rfind(prefix, 0) == 0) numbers.push_back(std::stoi(line.substr(prefix.size())));
        return numbers;
    }

    // Live host components in every scene.
    static int HostCount() {
        int count = 0;
        auto countIn = [&count](engine::Scene* scene) {
            if (!scene) return;
            for (engine::GameObject* root : scene->GetRootGameObjects())
                if (!root->IsDestroyed()) count += static_cast<int>(root->GetComponentsInChildren<Game>(true).size());
        };
        for (int i = 0; i < engine::SceneManager::sceneCount(); ++i) countIn(engine::SceneManager::GetSceneAt(i));
        countIn(engine::SceneManager::PersistentScene());
        return count;
    }

    template <class T>
    static T LuaGlobal(const std::string& name) {
        lua::LuaEnv* env = Game::currentLuaEnv();
        return env ? env->GetGlobal<T>(name) : T{};
    }

    testing_support::TempDir package_;
    testing_support::TempDir data_;
    testing_support::LogCapture log_;
};

}  // namespace host_test
