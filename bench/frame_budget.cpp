// The worst frame of a live game that destroys many objects at once: siblings
// under one parent, and pooled sparks that the effect cache trims or clears.
// Each iteration builds its objects untimed and times the frame that destroys
// them; "worst_ms" is the slowest such frame (the goal is one 16.7 ms frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_main.h"
#include "effects/effect.h"
#include "effects/effect_mgr.h"
#include "engine/engine.h"
#include "engine/game_object.h"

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

}  // namespace

SALVO_BENCHMARK_MAIN();
