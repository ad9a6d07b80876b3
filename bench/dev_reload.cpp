// `salvo dev`: from a file's write to the first frame that runs what it changed,
// in a game running at 60 frames a second, median of 20 saves, each also against
// a full salvo-pack of the same project:
//   script  one Lua module of the sample project (a module its frame task calls);
//   asset   one text asset of a project of 500 bundled assets in 25 bundles (about
//           160 KB each, 80 MB in all, the size of a small game's content), read by a
//           frame task each frame.
// Counters: median_ms and max_ms of the saves; pack_ms, the median of 5 full
// salvo-pack builds, and pack_over_reload; restart_ms, the median of 5 rounds of
// today's way (save, full build, boot the game anew until it runs the change), and
// restart_over_reload.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_main.h"
#include "boot/game.h"
#include "boot/player.h"
#include "core/callback_help.h"
#include "core/prefs_helper.h"
#include "dev/dev_session.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/net/http_client.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "lua/lua_env.h"
#include "pack/salvo_pack.h"
#include "platform/platform_services.h"
#include "util/log.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void Write(const fs::path& file, const std::string& content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

const char* kLoaderScene = R"({"objects": [
  {"name": "Game", "components": [{"type": "Game"}]},
  {"name": "UI", "children": [{"name": "Canvas",
    "components": [{"type": "CanvasScaler", "fields": {"referenceResolution": [1280, 720]}}],
    "children": [{"name": "booting", "active": false}, {"name": "prebreaking", "active": false}]}]}]})";

// The game of a project run by a dev session, one frame each 1/60 s of wall time.
class DevRun {
public:
    explicit DevRun(const fs::path& root) : root_(root) {
        Player::Options run;
        run.dataDir = (root / "data").string();
        fs::create_directories(run.dataDir);
        auto session = dev::DevSession::Start(root / "project", root / "work", run);
        if (!session) return;
        session_ = std::move(*session);
        run.packageDir = session_->packageDir().string();
        engine::Application::SetPackageRoot(run.packageDir);
        Player::LoadSettings(run);
        engine::Application::SetPersistentDataPath(run.dataDir);
        session_->AttachToFrames();
        engine::SceneManager::LoadScene("Loader");
    }
    ~DevRun() {
        Game::Cleanup();
        Game::DisposeLuaEnv();
        PlatformServices::Reset();
        services_.Clear();
        session_.reset();
        engine::Assets::Reset();
        engine::net::HttpClient::Reset();
        engine::Application::SetPackageRoot("");
        PrefsHelper::Clear();
        CallbackHelp::Clear();
    }
    bool ok() const { return session_ != nullptr; }

    // Frames at 60 a second until `seen` holds (ten seconds at most); the time from `since`
    // to the end of that frame, or a negative time.
    double FramesUntil(const std::function<bool()>& seen, Clock::time_point since) {
        const auto frame = std::chrono::microseconds(16667);
        auto next = Clock::now();
        while (Clock::now() - since < std::chrono::seconds(10)) {
            engine::Engine::Step(1.0f / 60.0f);
            if (seen()) return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
            next += frame;
            std::this_thread::sleep_until(next);
        }
        return -1;
    }
    void FramesFor(Clock::duration length) {
        const auto end = Clock::now() + length;
        FramesUntil([end] { return Clock::now() >= end; }, Clock::now());
    }
    static std::string Global(const char* name) {
        lua::LuaEnv* env = Game::currentLuaEnv();
        return env ? env->GetGlobal<std::string>(name) : std::string();
    }

private:
    fs::path root_;
    engine::Services services_;
    std::unique_ptr<dev::DevSession> session_;
};

double PackMs(const fs::path& root) {
    pack::PackOptions options;
    options.project = (root / "project").string();
    options.out = (root / "pack-out").string();
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        if (!pack::SalvoPack::Build(options)) return -1;
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return Median(times);
}

// 20 saves of `file` (content i), each timed to the first frame where `seen(i)`.
void Measure(benchmark::State& state, const fs::path& root, const fs::path& file,
             const std::function<std::string(int)>& content, const char* global,
             const std::function<std::string(int)>& expected) {
    std::vector<double> times;
    {
        DevRun run(root);
        if (!run.ok()) return state.SkipWithError("the project does not build");
        if (run.FramesUntil([&] { return DevRun::Global(global) == expected(0); }, Clock::now()) < 0)
            return state.SkipWithError("the game never ran its frame task");
        // The sample restarts itself once after its first boot: let that settle first.
        run.FramesFor(std::chrono::seconds(1));
        if (run.FramesUntil([&] { return DevRun::Global(global) == expected(0); }, Clock::now()) < 0)
            return state.SkipWithError("the game stopped running its frame task");
        for (int i = 1; i <= 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // saves apart, as a person makes them
            const auto written = Clock::now();
            Write(file, content(i));
            const double ms = run.FramesUntil([&] { return DevRun::Global(global) == expected(i); }, written);
            if (ms < 0) return state.SkipWithError("a save was never seen");
            times.push_back(ms);
            if (std::getenv("DEV_RELOAD_TIMES")) std::fprintf(stderr, "save %d: %.1f ms\n", i, ms);
        }
    }
    // Today's way, for comparison: after the save a full build, then a fresh boot of
    // the game until it runs the new content.
    std::vector<double> restarts;
    for (int i = 21; i <= 25; ++i) {
        const auto written = Clock::now();
        Write(file, content(i));
        DevRun run(root);
        const double ms = run.FramesUntil([&] { return DevRun::Global(global) == expected(i); }, written);
        if (ms < 0) return state.SkipWithError("a restarted game never saw the save");
        restarts.push_back(ms);
    }
    const double median = Median(times);
    const double pack = PackMs(root);
    state.counters["restart_ms"] = Median(restarts);
    state.counters["restart_over_reload"] = median > 0 ? Median(restarts) / median : 0;
    state.counters["median_ms"] = median;
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
    state.counters["pack_ms"] = pack;
    state.counters["pack_over_reload"] = median > 0 ? pack / median : 0;
}

std::string Probe(int i) {
    return "local M = {}\nfunction M.Tick() probe = 'save " + std::to_string(i) + "' end\nreturn M\n";
}

void BM_DevReloadScript(benchmark::State& state) {
    const fs::path root = fs::temp_directory_path() / "salvo-bench-dev-script";
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(fs::path(SALVO_SOURCE_DIR) / "sample" / "project", root / "project", fs::copy_options::recursive);
    // The sample boots twice and quits; here it keeps running, and a frame task calls the probe.
    const fs::path main = root / "project/Assets/Code/Lua/main.lua";
    std::ifstream in(main);
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    source.replace(source.find("        Application.Quit()"), std::string("        Application.Quit()").size(), "");
    source +=
        "\nlocal probe = require 'demo.probe'\n"
        "CoroutineHelper.Run(function() while true do probe.Tick() coroutine.yield() end end)\n";
    Write(main, source);
    Write(root / "project/settings.json", R"({ "gateway": { "host": "127.0.0.1:1" } })");
    const fs::path probe = root / "project/Assets/Code/Lua/demo/probe.lua";
    Write(probe, Probe(0));
    for (auto _ : state) Measure(state, root, probe, Probe, "probe", [](int i) { return "save " + std::to_string(i); });
    fs::remove_all(root);
}
BENCHMARK(BM_DevReloadScript)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DevReloadAsset(benchmark::State& state) {
    const fs::path root = fs::temp_directory_path() / "salvo-bench-dev-asset";
    fs::remove_all(root);
    const fs::path project = root / "project";
    Write(project / "project.json", R"({"bundleRules": [{"directory": "ui/", "rule": "PackToParentFolder"}]})");
    Write(project / "settings.json", R"({ "gateway": { "host": "127.0.0.1:1" } })");
    Write(project / "Assets/Linked/Scenes/Loader.scene.json", kLoaderScene);
    Write(project / "Assets/Linked/Scenes/ReLoader.scene.json", R"({"objects": []})");
    // Content that compresses about as well as a game's pictures and sounds do.
    std::mt19937 random(2027);
    std::uniform_int_distribution<int> letter('a', 'z');
    for (int i = 0; i < 500; ++i) {
        std::string filler(160 * 1024 + i, ' ');
        for (char& c : filler) c = static_cast<char>(letter(random));
        Write(project / "Assets/Linked/BundledRes/ui" / ("panel" + std::to_string(i % 25)) /
                  ("item" + std::to_string(i) + ".txt"),
              "item " + std::to_string(i) + " " + filler);
    }
    Write(project / "Assets/Code/Lua/main.lua", R"(
XLuaHelper.CloseBootScreen()
CoroutineHelper.Run(function()
    while true do
        local note = XLoader.Load("ui/panel7/item7.txt", TextAsset)
        noteText = note and note.text or "none"
        coroutine.yield()
    end
end)
)");
    const fs::path asset = project / "Assets/Linked/BundledRes/ui/panel7/item7.txt";
    auto content = [](int i) { return i == 0 ? "item 7 " + std::string(2007, 'x') : "save " + std::to_string(i); };
    Write(asset, content(0));  // the probe itself stays small
    for (auto _ : state) Measure(state, root, asset, content, "noteText", content);
    fs::remove_all(root);
}
BENCHMARK(BM_DevReloadAsset)->Iterations(1)->Unit(benchmark::kMillisecond);

void Quiet() { util::SetVerboseLog(false); }

}  // namespace

int main(int argc, char** argv) { return salvo_bench::RunBenchmarks(argc, argv, &Quiet); }
