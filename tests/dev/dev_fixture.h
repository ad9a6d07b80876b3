#pragma once
// A small project in a temporary folder (the host's scenes, Lua modules, a bundle
// of text and data assets and one of a sprite atlas), run by a dev session the way
// `salvo dev` runs it, frame by frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "boot/game.h"
#include "boot/player.h"
#include "core/callback_help.h"
#include "core/game_config.h"
#include "core/prefs_helper.h"
#include "dev/dev_session.h"
#include "engine/application.h"
#include "engine/assets/assets_state.h"
#include "engine/engine.h"
#include "engine/net/http_client.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "lua/lua_env.h"
#include "platform/platform_services.h"
#include "support/engine_fixture.h"
#include "support/test_env.h"
#include "util/log.h"

namespace dev_test {

namespace fs = std::filesystem;

inline const char* kLoaderScene = R"({
  "objects": [
    { "name": "Game", "components": [ { "type": "Game" } ] },
    { "name": "UI", "children": [
      { "name": "Canvas",
        "components": [ { "type": "CanvasScaler", "fields": { "referenceResolution": [1280, 720] } } ],
        "children": [ { "name": "booting", "active": false }, { "name": "prebreaking", "active": false } ] }
    ] }
  ]
})";

// Counts in a frame task through a function it captured once; a second module
// captured the counter's table.
inline const char* kMain = R"(
local counter = require "counter"
require "holder"
local tick = counter.api.tick
frames = 0
CoroutineHelper.Run(function()
    while true do
        tick()
        frames = frames + 1
        local note = XLoader.Load("config/note.txt", TextAsset)
        noteText = note and note.text or "none"
        coroutine.yield()
    end
end)
local picture = GameObject("picture")
picture:AddComponent("Image"):SetSprite("icons", "star")
XLuaHelper.CloseBootScreen()
)";

inline std::string Counter(int version) {
    return "local M = { api = {}, count = 0 }\n"
           "function M.api.tick() M.count = M.count + 1; version = " +
           std::to_string(version) + " end\nreturn M\n";
}

inline const char* kHolder = R"(
local counter = require "counter"
return { api = counter.api }
)";

inline std::string Atlas(int width) {
    return R"({"tag": "icons", "width": 64, "height": 64, "sprites": [{"name": "star", "rect": [0, 0, )" +
           std::to_string(width) + ", 16]}]}";
}

class DevTest : public testing_support::EngineTest {
protected:
    static constexpr const char* kLua = "Assets/Code/Lua/";

    void SetUp() override {
        Write("project.json", R"({"bundleRules": [
            {"directory": "config/", "rule": "PackToRootFolder"},
            {"directory": "ui/", "rule": "PackToRootFolder"}]})");
        // A gateway that refuses at once: the update driver never waits on the network.
        Write("settings.json", R"({ "gateway": { "host": "127.0.0.1:1" } })");
        Write("Assets/Linked/Scenes/Loader.scene.json", kLoaderScene);
        Write("Assets/Linked/Scenes/ReLoader.scene.json", R"({ "objects": [] })");
        Write("Assets/Linked/BundledRes/config/note.txt", "first note");
        Write("Assets/Linked/BundledRes/config/data.asset", R"({"class": "BufferAsset", "fields": {"text": "one"}})");
        Write("Assets/Linked/BundledRes/ui/icons.spriteatlas", Atlas(16));
        Write(std::string(kLua) + "main.lua", kMain);
        Write(std::string(kLua) + "counter.lua", Counter(1));
        Write(std::string(kLua) + "holder.lua", kHolder);
    }

    void TearDown() override {
        if (HasFailure())  // what the session said, to tell why
            for (const std::string& line : log_.All())
                if (line.find("[dev]") != std::string::npos || line.rfind("E: ", 0) == 0)
                    std::printf("%s\n", line.c_str());
        Game::Cleanup();
        Game::DisposeLuaEnv();
        PlatformServices::Reset();
        EngineTest::TearDown();
        session_.reset();
        engine::Assets::Reset();
        engine::net::HttpClient::Reset();
        engine::Application::SetPackageRoot("");
        engine::Application::SetPersistentDataPath("");
        PrefsHelper::Clear();
        CallbackHelp::Clear();
    }

    void Write(const std::string& relative, const std::string& content) const {
        const fs::path file = project() / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    }
    fs::path project() const { return dir_ / "project"; }

    // Builds and boots the package as `salvo dev` does, then runs until the scripts count.
    void Start(std::chrono::milliseconds settle = std::chrono::milliseconds(20)) {
        Player::Options run;
        run.dataDir = (dir_ / "data").string();
        auto session = dev::DevSession::Start(project(), dir_ / "work", run, {settle});
        ASSERT_TRUE(session) << session.error();
        session_ = std::move(*session);
        run.packageDir = session_->packageDir().string();
        engine::Application::SetPackageRoot(run.packageDir);
        ASSERT_TRUE(Player::LoadSettings(run));
        fs::create_directories(run.dataDir);
        engine::Application::SetPersistentDataPath(run.dataDir);
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        session_->AttachToFrames();
        ASSERT_NE(engine::SceneManager::LoadScene("Loader"), nullptr);
        ASSERT_TRUE(StepUntil([] { return Global<int>("frames") > 2; })) << "the scripts never ran";
    }

    // Runs frames until `done` holds, for ten seconds of wall time at most.
    static bool StepUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            engine::Engine::Step(1.0f / 60.0f);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Frames for a while, long past any settle time: what a burst could still bring.
    static void StepFor(double seconds) {
        StepUntil([] { return false; }, seconds);
    }

    template <class T>
    static T Global(const std::string& name) {
        lua::LuaEnv* env = Game::currentLuaEnv();
        return env ? env->GetGlobal<T>(name) : T{};
    }
    static bool LuaTrue(const std::string& expression) {
        lua::LuaEnv* env = Game::currentLuaEnv();
        if (!env) return false;
        auto result = env->DoString<bool>("return " + expression);
        return result.ok && result.value;
    }
    int Lines(const std::string& fragment) const { return log_.Count(fragment); }

    testing_support::TempDir dir_;
    testing_support::LogCapture log_;
    std::unique_ptr<dev::DevSession> session_;
};

}  // namespace dev_test
