// A line cast per bullet per frame: 5,000 bullets against 500 colliders, through
// engine::Physics::Linecast (with the per-frame transform sync and the hit
// record) against the bare Bullet rayTest loop over the same shapes. Goal: the
// engine's cast costs at most 2x the bare one.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "case_times_reporter.h"
#include "counting_allocator.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/transform.h"
#include "register_floors.h"

using bench_alloc::g_allocations;

namespace {

// Casts the same precomputed bullet segments against the same shapes twice, once through the
// engine and once in a plain Bullet world. TheScene() builds shapes and segments once from a fixed
// seed, and both cases read them from there, cycling through the stored frames. A custom reporter
// then sets the two times side by side as a ratio, so a change to the shapes of one case must be
// mirrored in the other.
constexpr int kColliders = 500;
constexpr int kBullets = 5000;
constexpr int kFrames = 16;  // segment sets cycled through
constexpr float kArea = 120.0f;

struct Shape {
    int kind;  // 0 sphere, 1 box, 2 capsule
    glm::vec3 at;
    // Its meaning depends on the kind: a sphere's radius, half a box's edge, or twice a capsule's
    // radius.
    float size;
};
struct Segment {
    glm::vec3 from, to;
};

struct Scene {
    std::vector<Shape> shapes;
    std::vector<std::vector<Segment>> frames;  // [frame][bullet]
};

const Scene& TheScene() {
    static const Scene scene = [] {
        Scene s;
        std::mt19937 rng(20);
        std::uniform_real_distribution<float> pos(-kArea / 2, kArea / 2), size(0.5f, 1.5f), angle(0, 6.2831853f);
        // Kinds take turns, giving 167 spheres, 167 boxes and 166 capsules. A braced list is
        // evaluated from left to right, so the random draws keep a fixed order.
        for (int i = 0; i < kColliders; ++i) s.shapes.push_back({i % 3, {pos(rng), 0.0f, pos(rng)}, size(rng)});
        // Bullets at 30 units per second, 60 frames per second, wrapping around the area.
        std::vector<glm::vec3> at(kBullets), dir(kBullets);
        for (int b = 0; b < kBullets; ++b) {
            // Height 0.2 is below the smallest radius or half edge, a capsule's 0.25, so bullets
            // can hit every kind of shape, all centred at height 0.
            at[b] = {pos(rng), 0.2f, pos(rng)};
            const float a = angle(rng);
            // 30 units per second over 60 frames is a step of 0.5 per frame.
            dir[b] = {std::cos(a) * 0.5f, 0.0f, std::sin(a) * 0.5f};
        }
        s.frames.resize(kFrames);
        for (int f = 0; f < kFrames; ++f)
            for (int b = 0; b < kBullets; ++b) {
                glm::vec3 next = at[b] + dir[b];
                // Mirrors the old position through the origin, which stays inside the area. From
                // (59.8, 0.2, 10) a step of 0.5 along x would reach 60.3, past the limit of 60, so
                // the bullet goes to (-59.8, -0.2, -10) and that one segment crosses the whole
                // area.
                if (std::abs(next.x) > kArea / 2 || std::abs(next.z) > kArea / 2) next = -at[b];
                s.frames[f].push_back({at[b], next});
                at[b] = next;
            }
        return s;
    }();
    return scene;
}

void BuildEngineWorld() {
    engine::Engine::Reset();
    for (const Shape& sh : TheScene().shapes) {
        auto go = engine::GameObject::Create("target");
        go->transform().SetPosition(sh.at);
        if (sh.kind == 0) go->AddComponent<engine::SphereCollider>()->SetRadius(sh.size);
        // SetSize takes full edges, whereas btBoxShape in the bare case takes half extents: size 1
        // is an edge of 2 in both.
        if (sh.kind == 1) go->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(sh.size * 2));
        if (sh.kind == 2) {
            auto* c = go->AddComponent<engine::CapsuleCollider>();
            c->SetRadius(sh.size * 0.5f);
            c->SetHeight(sh.size * 3);
        }
    }
}

// One frame of casts; the frame step syncs the colliders once, as a game frame does.
void BM_Linecasts(benchmark::State& state) {
    BuildEngineWorld();
    const Scene& scene = TheScene();
    int frame = 0;
    int64_t hits = 0;
    engine::RaycastHit hit;
    auto oneFrame = [&] {
        engine::Engine::Step(1.0f / 60.0f);
        for (const Segment& s : scene.frames[size_t(frame)])
            if (engine::Physics::Linecast(s.from, s.to, &hit)) ++hits;
        frame = (frame + 1) % kFrames;
    };
    // Plays each stored frame once, so first-use allocations fall before the counter is read.
    for (int i = 0; i < kFrames; ++i) oneFrame();  // warm-up
    const long before = g_allocations.load();
    for (auto _ : state) oneFrame();
    state.counters["allocs/frame"] = double(g_allocations.load() - before) / double(state.iterations());
    // The hits of the warm-up frames are in the sum too, so they are added to the divisor.
    state.counters["hits/frame"] = double(hits) / double(state.iterations() + kFrames);
    // Inverting the rate gives time per bullet: a frame of 1 ms over 5,000 bullets shows as 200
    // ns.
    state.counters["ns/bullet"] =
        benchmark::Counter(double(kBullets), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    engine::Engine::Reset();
}

// The same shapes in a plain Bullet collision world, cast with its closest-hit callback.
void BM_BareRayTest(benchmark::State& state) {
    const Scene& scene = TheScene();
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    // The world keeps plain pointers to the objects, and they to their shapes; these two vectors
    // own them.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (const Shape& sh : scene.shapes) {
        if (sh.kind == 0) shapes.push_back(std::make_unique<btSphereShape>(sh.size));
        if (sh.kind == 1) shapes.push_back(std::make_unique<btBoxShape>(btVector3(sh.size, sh.size, sh.size)));
        // btCapsuleShape takes the height between the cap centres, not the total. Size 1 gives
        // radius 0.5 and height 2, so 3 in total, the figure the engine case passes to SetHeight.
        if (sh.kind == 2) shapes.push_back(std::make_unique<btCapsuleShape>(sh.size * 0.5f, sh.size * 2));
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(shapes.back().get());
        obj->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(sh.at.x, sh.at.y, sh.at.z)));
        world.addCollisionObject(obj.get());
        objects.push_back(std::move(obj));
    }
    // The objects never move, so their bounds are updated once, outside the timed loop.
    world.updateAabbs();
    int frame = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        for (const Segment& s : scene.frames[size_t(frame)]) {
            const btVector3 from(s.from.x, s.from.y, s.from.z), to(s.to.x, s.to.y, s.to.z);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            world.rayTest(from, to, cb);
            if (cb.hasHit()) ++hits;
        }
        frame = (frame + 1) % kFrames;
    }
    state.counters["hits/frame"] = double(hits) / double(state.iterations());
    state.counters["ns/bullet"] =
        benchmark::Counter(double(kBullets), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The objects are destroyed before the world, being declared after it, so they must be taken
    // out first or the world's destructor would reach freed memory.
    for (auto& o : objects) world.removeCollisionObject(o.get());
}

// RatioReporter looks for the keys "engine" and "bare", so these names have to keep those endings.
BENCHMARK(BM_Linecasts)->Name("casts/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRayTest)->Name("casts/bare")->Unit(benchmark::kMillisecond);

class RatioReporter : public CaseTimesReporter {
public:
    // Prints the ratio after the normal report, and only where both cases have run; a filter that
    // leaves one out gives no line. The times are taken as milliseconds per frame: 2.5 / 5000 *
    // 1e6 is 500 ns per bullet.
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [name, kinds] : times()) {
            auto bare = kinds.find("bare");
            auto ours = kinds.find("engine");
            if (bare == kinds.end() || ours == kinds.end()) continue;
            std::printf("\n%d bullets x %d colliders: engine %.1f ns/bullet, bare Bullet %.1f ns/bullet, ratio %.2f\n",
                        kBullets, kColliders, ours->second / kBullets * 1e6, bare->second / kBullets * 1e6,
                        ours->second / bare->second);
        }
    }
};

}  // namespace

// Written out instead of using the shared macro so that it can name its own reporter; registration
// comes before the benchmarks run.
int main(int argc, char** argv) {
    salvo::RegisterFloors();
    RunBenchmarksReportingWith<RatioReporter>(argc, argv);
    engine::Engine::Reset();
    return 0;
}
