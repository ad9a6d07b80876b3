// A battle frame of 2,000 path movers, each on a looping Bezier path of the
// sample map's kind (quadratic and cubic segments, slopes): the frame cost per
// mover, with the engine's frame around it, for units and vehicles, and Step alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench_main.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "map/fixed_move_controller.h"
#include "map/map_records.h"

namespace {

constexpr int kMovers = 2000;
constexpr float kStep = 1.0f / 60;

std::shared_ptr<MapPathPoint> Point(glm::vec3 sp, std::vector<glm::vec3> ctrl, float dist) {
    auto p = std::make_shared<MapPathPoint>();
    p->sp = sp;
    p->ctrlPs = std::move(ctrl);
    p->dist = dist;
    return p;
}

// About 51 units of curves; the mover goes round it again on each arrival.
MapPath Path(glm::vec3 o) {
    return {Point(o, {o + glm::vec3(8, 0, 2)}, 12.7f),
            Point(o + glm::vec3(12, 0, 4), {o + glm::vec3(16, 0, 5), o + glm::vec3(19, 0, 7)}, 10.4f),
            Point(o + glm::vec3(20, 2, 10), {o + glm::vec3(14, 0, 22), o + glm::vec3(4, 0, 18)}, 19.5f),
            Point(o + glm::vec3(2, 1, 8), {o + glm::vec3(0, 0, 4)}, 8.4f), Point(o, {}, 0)};
}

struct Movers {
    std::vector<std::shared_ptr<engine::GameObject>> objects;
    std::vector<FixedMoveController*> movers;
    std::vector<MapPath> paths;

    explicit Movers(bool vehicles = false) {
        engine::Engine::Reset();
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> spread(-200, 200);
        for (int i = 0; i < kMovers; ++i) {
            paths.push_back(Path({spread(rng), 0, spread(rng)}));
            auto go = engine::GameObject::Create("mover");
            auto* m = go->AddComponent<FixedMoveController>();
            m->speed = 3 + float(i % 5);
            m->rollDistance = 2;
            m->isVehicleCtrl = vehicles;
            m->onPassPointCallBack = [](int32_t) {};
            objects.push_back(go);
            movers.push_back(m);
            Loop(i);
        }
        engine::Engine::Step(kStep);
    }
    ~Movers() {
        objects.clear();
        engine::Engine::Reset();
    }
    void Loop(int i) {
        movers[size_t(i)]->Move(paths[size_t(i)], 51, [this, i] { Loop(i); });
    }
};

// Arg 1: vehicles, which turn but do not pitch.
void BM_MoverFrame(benchmark::State& state) {
    Movers world(state.range(0) != 0);
    for (auto _ : state) engine::Engine::Step(kStep);
    state.counters["ns_per_mover"] =
        benchmark::Counter(double(state.iterations()) * kMovers, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["movers"] = kMovers;
}
BENCHMARK(BM_MoverFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The movers' Step alone, without the engine's frame.
void BM_MoverStep(benchmark::State& state) {
    Movers world;
    for (auto _ : state)
        for (FixedMoveController* m : world.movers) m->Step(kStep);
    state.counters["ns_per_mover"] =
        benchmark::Counter(double(state.iterations()) * kMovers, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoverStep)->Unit(benchmark::kMicrosecond);

// An empty frame of 2,000 objects without movers: what the engine's frame costs by itself.
void BM_EmptyFrame(benchmark::State& state) {
    engine::Engine::Reset();
    std::vector<std::shared_ptr<engine::GameObject>> objects;
    for (int i = 0; i < kMovers; ++i) objects.push_back(engine::GameObject::Create("still"));
    for (auto _ : state) engine::Engine::Step(kStep);
    objects.clear();
    engine::Engine::Reset();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

SALVO_BENCHMARK_MAIN();
