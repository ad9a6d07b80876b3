// One frame of a scene with thousands of components, and the heap allocations
// one frame makes once the scene has settled (the goal is none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/task.h"
#include "engine/time.h"

namespace {
std::atomic<long> g_allocations{0};
}

// Counting replacement of the global allocator (free() matches the malloc() below).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

class Spinner : public engine::Component {
public:
    void Update() override { transform()->SetLocalPosition(transform()->localPosition() + glm::vec3(0.01f, 0, 0)); }
};
class Idle : public engine::Component {};
class Ticker : public engine::Component {
public:
    void Start() override { StartCoroutine(Tick()); }
    engine::Task Tick() {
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
        const long before = g_allocations.load();
        engine::Engine::Step(1.0f / 60);
        allocations += g_allocations.load() - before;
    }
    state.counters["components"] = objects * 2 + objects / 10;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    engine::Engine::Reset();
}
BENCHMARK(BM_EngineStep)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
