// Spawning from Lua in battle: each frame a script asks for 20 effects and 10
// bullets (with trajectories from the pool) from ready caches, and the heap
// allocations of such a frame are counted once the pools are warm (the goal
// for spawns without callbacks is none). With callbacks the script hands a
// new Lua function to every spawn.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <zip.h>

#include "bench_main.h"
#include "core/coroutine_helper.h"
#include "counting_allocator.h"
#include "effects/effect_mgr.h"
#include "effects/tracks/bullet_track_cache.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/services.h"
#include "loading/asset_bundle_manager.h"
#include "loading/xloader.h"
#include "lua/lua_env.h"
#include "manifest/xmanifest.h"
#include "util/log.h"

using bench_alloc::g_allocations;

namespace {

namespace fs = std::filesystem;

// Paths longer than a short string, as the game's are.
const char* const kEffectPath = "combat/effects/impact_spark_small.asset";
const char* const kBulletPath = "combat/bullets/rifle_standard_round.asset";

const char* const kEffect = R"({"class": "EffectConfig", "fields": {"prefab": {"name": "spark"}}})";
const char* const kBullet = R"({"class": "BulletConfig", "fields": {
    "fireEffectPrefab": {"name": "muzzle"}, "flyEffectPrefab": {"name": "trail"},
    "hitEffectPrefab": {"name": "impact"}}})";

struct Fixture {
    fs::path root = fs::temp_directory_path() / "salvo-bench-lua-spawns";

    Fixture() {
        fs::remove_all(root);
        fs::create_directories(root / "data" / "bundle");
        const std::string bundle = (root / "data" / "bundle" / "combat").string();
        int error = 0;
        zip_t* z = zip_open(bundle.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        auto add = [z](const std::string& path, const char* content) {
            const std::string name = "Assets/Linked/BundledRes/" + path;
            zip_file_add(z, name.c_str(), zip_source_buffer(z, content, std::strlen(content), 0), ZIP_FL_OVERWRITE);
        };
        add(kEffectPath, kEffect);
        add(kBulletPath, kBullet);
        zip_close(z);
        engine::Application::SetPersistentDataPath((root / "data").string());
        auto pack = std::make_shared<XManifest::Pack>();
        pack->name = "combat";
        pack->location = XManifest::Location::Data;
        pack->cacheType = XManifest::CacheType::AllTime;  // stays open for the whole run
        pack->files = {kEffectPath, kBulletPath};
        XManifest::Instance().Add(pack);
        AssetBundleManager::Instance().Initialize();
    }
    ~Fixture() {
        XLoader::Clear();
        AssetBundleManager::Instance().Reset();
        engine::Assets::Reset();
        XManifest::Instance().Reset();
        fs::remove_all(root);
    }
};

std::unique_ptr<Fixture> g_fixture;

const char* const kSpawnFrame = R"(
    local withCallbacks = ...
    local mgr, cache, ids = EffectMgr, BulletTrackCache.Instance, BulletTrackCache.CacheID
    local origin, euler, target = Vector3(0, -50, 0), Vector3(0, 0, 0), Vector3(0, -50, 100)
    return function()
        for i = 1, 20 do
            if withCallbacks then
                mgr.Generate(nil, origin, euler, EFFECT, 0.05, function(e) end)
            else
                mgr.Generate(nil, origin, euler, EFFECT, 0.05, nil)
            end
        end
        for i = 1, 10 do
            local track = cache:Get(ids.BulletTrackAimToPoint)
            track:InitWith(1, target, 0.05, 10, 0)
            if withCallbacks then
                mgr.GenerateBullet(BULLET, nil, origin, track, 1, function(b) end)
            else
                mgr.GenerateBullet(BULLET, nil, origin, track, 1, nil)
            end
        end
    end
)";

void Frame() {
    engine::Assets::WaitForLoaderIdle();
    engine::Engine::Step(1.0f / 60);
}

void BM_LuaSpawnFrame(benchmark::State& state) {
    const bool withCallbacks = state.range(0) != 0;
    engine::Engine::Reset();  // the root's states too: the effect manager and the frame tasks from nothing
    g_fixture = std::make_unique<Fixture>();  // after the engine's reset, which closes bundles
    auto container = engine::GameObject::Create("Effects");
    EffectMgr::Instance().objectContainer = &container->transform();
    {
        lua::LuaEnv env;
        env.SetGlobal("EFFECT", std::string(kEffectPath));
        env.SetGlobal("BULLET", std::string(kBulletPath));
        // A chunk run by DoString takes no arguments: the form is picked by an enclosing call.
        auto spawn = env.DoString<lua::LuaFunction>(std::string("return (function(...) ") + kSpawnFrame + " end)(" +
                                                    (withCallbacks ? "true" : "false") + ")");
        lua::LuaFunction frame = spawn.value;
        for (int i = 0; i < 120; ++i) {  // loads, then pools of every kind fill to their steady size
            frame.Call();
            Frame();
        }
        long allocations = 0;
        for (auto _ : state) {
            const long before = g_allocations.load();
            frame.Call();
            Frame();
            allocations += g_allocations.load() - before;
        }
        state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
        state.counters["live_bullets"] = static_cast<double>(EffectMgr::Instance().liveBulletCount());
        state.counters["live_effects"] = static_cast<double>(EffectMgr::Instance().liveEffectCount());
        engine::Services::Current().Reset<EffectMgr>();  // its caches hold the fixture's configurations
        BulletTrackCache::Instance().Clear();
        g_fixture.reset();
        engine::Engine::Reset();
    }
}
BENCHMARK(BM_LuaSpawnFrame)->ArgName("callbacks")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return salvo_bench::RunBenchmarks(
        argc, argv, [] { util::SetVerboseLog(false); }, [] { g_fixture.reset(); });
}
