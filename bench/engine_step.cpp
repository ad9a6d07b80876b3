// One frame of a scene with thousands of components, and the heap allocations
// one frame makes once the scene has settled (the goal is none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench_main.h"
#include "counting_allocator.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/task.h"
#include "engine/time.h"

using bench_alloc::g_allocations;

namespace {

// Builds a flat scene under one root and times Engine::Step over it, reading the shared allocation
// counter around each step. Spinner moves its transform on every update, Idle overrides nothing,
// and Ticker keeps a coroutine waiting 0.05 s at a time. BuildScene has to run before the timed
// loop, because it also takes the scene through its first three steps.
class Spinner : public engine::Component {
public:
    void Update() override { transform()->SetLocalPosition(transform()->localPosition() + glm::vec3(0.01f, 0, 0)); }
};
class Idle : public engine::Component {};
class Ticker : public engine::Component {
public:
    void Start() override { StartCoroutine(Tick()); }
    engine::Task<> Tick() {
        for (;;) co_await engine::WaitForSeconds(0.05f);
    }
};

void BuildScene(int objects) {
    engine::Engine::Reset();
    auto root = engine::GameObject::Create("Root");
    for (int i = 0; i < objects; ++i) {
        auto go = engine::GameObject::Create("Obj" + std::to_string(i), &root->transform());
        go->AddComponent<Spinner>();
        go->AddComponent<Idle>();
        if (i % 10 == 0) go->AddComponent<Ticker>();
    }
    for (int i = 0; i < 3; ++i) engine::Engine::Step(1.0f / 60);
}

void BM_EngineStep(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    BuildScene(objects);
    long allocations = 0;
    for (auto _ : state) {
        // Adding just the difference across the step keeps allocations made between iterations out
        // of the count.
        const long before = g_allocations.load();
        engine::Engine::Step(1.0f / 60);
        allocations += g_allocations.load() - before;
    }
    // Two components per object plus a Ticker on every tenth: 1000 objects give 2000 + 100 = 2100.
    state.counters["components"] = objects * 2 + objects / 10;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    engine::Engine::Reset();
}
BENCHMARK(BM_EngineStep)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

SALVO_BENCHMARK_MAIN();
