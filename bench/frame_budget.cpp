// The worst frame of a live game that destroys many objects at once: siblings
// under one parent, and pooled sparks that the effect cache trims or clears.
// Each iteration builds its objects untimed and times the frame that destroys
// them; "worst_ms" is the slowest such frame (the goal is one 16.7 ms frame).
// And the boot's frames while the loader reads a manifest of 1k to 100k entries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_main.h"
#include "core/coroutine_helper.h"
#include "effects/effect.h"
#include "effects/effect_mgr.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "loading/xloader.h"
#include "manifest/xmanifest.h"

namespace {

constexpr float kFrame = 1.0f / 60;

using Clock = std::chrono::steady_clock;

// Each case: five runs, each timed by hand, in milliseconds.
void FiveTimedRuns(benchmark::internal::Benchmark* b) {
    b->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// Times `destroyFrame` (the calls plus the frame that carries them out) per iteration.
template <class Build, class DestroyFrame>
void WorstFrame(benchmark::State& state, Build build, DestroyFrame destroyFrame) {
    double worst = 0;
    for (auto _ : state) {
        engine::Engine::Reset();
        build();
        engine::Engine::Step(kFrame);
        const auto start = Clock::now();
        destroyFrame();
        engine::Engine::Step(kFrame);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
    }
    state.counters["worst_ms"] = worst * 1e3;
    engine::Engine::Reset();
}

std::vector<engine::GameObject*> Siblings(engine::GameObject& parent, int count) {
    std::vector<engine::GameObject*> out;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out.push_back(engine::GameObject::Create("Child" + std::to_string(i), &parent.transform()).get());
    return out;
}

// Every child of one container, first to last (each removal used to shift the rest).
void BM_DestroySiblings(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<engine::GameObject*> children;
    WorstFrame(
        state,
        [&] {
            auto parent = engine::GameObject::Create("Container");
            children = Siblings(*parent, count);
        },
        [&] {
            for (auto* child : children) engine::Destroy(child);
        });
}
BENCHMARK(BM_DestroySiblings)->Arg(2000)->Arg(10000)->Arg(20000)->Arg(40000)->Apply(FiveTimedRuns);

// Every root of the scene, first to last.
void BM_DestroyRoots(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<engine::GameObject*> roots;
    WorstFrame(
        state,
        [&] {
            roots.clear();
            for (int i = 0; i < count; ++i)
                roots.push_back(engine::GameObject::Create("Root" + std::to_string(i)).get());
        },
        [&] {
            for (auto* root : roots) engine::Destroy(root);
        });
}
BENCHMARK(BM_DestroyRoots)->Arg(2000)->Arg(10000)->Arg(40000)->Apply(FiveTimedRuns);

// Parked sparks of one cache under the effect container, the way the pool keeps them.
std::unique_ptr<EffectMgr::XEffectCache> ParkSparks(int count) {
    auto container = engine::GameObject::Create("Effects");
    EffectMgr::Instance().objectContainer = &container->transform();
    auto cache = std::make_unique<EffectMgr::XEffectCache>();
    cache->effectPath = "fx/spark";
    for (int i = 0; i < count; ++i) {
        auto go = engine::GameObject::Create("spark", &container->transform());
        go->SetActive(false);
        cache->Queue().push(go->AddComponent<Effect>());
    }
    return cache;
}

// The idle trim of a cache that parked `count` sparks and keeps a few.
void BM_TrimSparks(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::unique_ptr<EffectMgr::XEffectCache> cache;
    WorstFrame(
        state, [&] { cache = ParkSparks(count); },
        [&] { EffectMgr::Instance()._CheckReleaseQueueInCacheByTimeThreshold(*cache, -1); });
    cache.reset();
}
BENCHMARK(BM_TrimSparks)->Arg(2000)->Arg(10000)->Arg(40000)->Apply(FiveTimedRuns);

// ClearCache with `count` sparks parked: every child of the container goes.
void BM_ClearCacheSparks(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::unique_ptr<EffectMgr::XEffectCache> cache;
    WorstFrame(
        state, [&] { cache = ParkSparks(count); },
        [&] {
            EffectMgr::Instance().ClearCache();
            cache.reset();  // the manager drops its caches, and their pools, as it clears
        });
}
BENCHMARK(BM_ClearCacheSparks)->Arg(2000)->Arg(10000)->Arg(40000)->Apply(FiveTimedRuns);

// A manifest of `entries` records shaped like a live game's: 40 % packs of three
// assets, 50 % loose files, 5 % scenes, 5 % sprite packs.
std::string ManifestText(int entries) {
    using M = XManifest;
    M::XManifestInfo info = M::XManifestInfo::Init();
    const int packs = entries * 4 / 10, files = entries / 2, scenes = entries / 20, sprites = entries / 20;
    for (int i = 0; i < packs; ++i) {
        auto p = std::make_shared<M::Pack>();
        p->name = "pack_" + std::to_string(i) + "_0123456789abcdef0123456789";
        p->location = M::Location::Streaming;
        for (int a = 0; a < 3; ++a)
            p->files.push_back("Assets/Linked/BundledRes/ui/panel_" + std::to_string(i) + "/item_" + std::to_string(a) +
                               ".prefab");
        p->dependencies = {"pack_" + std::to_string((i + 1) % packs) + "_0123456789abcdef0123456789"};
        info.packs.push_back(std::move(p));
    }
    for (int i = 0; i < files; ++i) {
        auto f = std::make_shared<M::File>();
        f->name = "files/" + std::to_string(i) + "_0123456789abcdef0123456789";
        f->location = M::Location::Data;
        info.files.push_back(std::move(f));
    }
    for (int i = 0; i < scenes; ++i) {
        auto s = std::make_shared<M::Scene>();
        s->name = "Assets/Linked/Scenes/level_" + std::to_string(i);
        s->bundle = info.packs[size_t(i) % info.packs.size()]->name;
        info.scenes.push_back(std::move(s));
    }
    for (int i = 0; i < sprites; ++i) {
        auto s = std::make_shared<M::SpritePack>();
        s->name = "atlas_" + std::to_string(i);
        s->realName = "Assets/Linked/BundledRes/spriteatlas/atlas_" + std::to_string(i) + ".png";
        s->packable = std::vector<std::string>{"Assets/Linked/Images/set_" + std::to_string(i)};
        info.spritePacks.push_back(std::move(s));
    }
    return info.ToJson(false);
}

// XLoader.Initialize at boot with a local manifest of range(0) entries, in frames of
// 60 fps: each frame's own work is timed (the rest of its 16.7 ms is slept), from the
// start of the task until it is done. The manifest is read on a worker meanwhile.
void BM_BootLoaderInitialize(benchmark::State& state) {
    namespace fs = std::filesystem;
    engine::Log::SetConsole(false);
    const fs::path folder = fs::temp_directory_path() / ("salvo-bench-boot-" + std::to_string(getpid()));
    fs::create_directories(folder);
    engine::Application::SetPersistentDataPath(folder.string());
    std::ofstream(folder / "manifest", std::ios::binary) << ManifestText(static_cast<int>(state.range(0)));
    double worst = 0;
    int frames = 0;
    for (auto _ : state) {
        engine::Engine::Reset();
        XManifest::Instance().Reset();
        double slowest = 0;
        auto frameStart = Clock::now();
        auto task = CoroutineHelper::Run(XLoader::Initialize());  // the first frame's part of the task
        frames = 0;
        for (bool running = true; running;) {
            engine::Engine::Step(kFrame);
            running = task.IsRunning();
            slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - frameStart).count());
            ++frames;
            std::this_thread::sleep_until(frameStart + std::chrono::microseconds(16667));
            frameStart = Clock::now();
        }
        state.SetIterationTime(slowest);
        worst = std::max(worst, slowest);
    }
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["frames"] = frames;
    XLoader::Clear();
    XManifest::Instance().Reset();
    engine::Engine::Reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(BM_BootLoaderInitialize)->Arg(1000)->Arg(10000)->Arg(100000)->Apply(FiveTimedRuns);

}  // namespace

SALVO_BENCHMARK_MAIN();
