// A battle frame: 10,000 live effects and 5,000 bullets in flight, each bullet
// line-casting its step every frame against 500 colliders, beside the bare
// Bullet ray-test loop over the same world and segments (goal: a bullet's
// frame cost at most twice the bare ray test). Then 5,000 bullets on the nine
// trajectory kinds from their pool: the whole frame, and the step of each kind.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <memory>
#include <array>
#include <random>
#include <vector>

#include "bench_main.h"
#include "effects/bullet.h"
#include "effects/effect.h"
#include "effects/effect_config.h"
#include "effects/effect_mgr.h"
#include "effects/tracks/bullet_track.h"
#include "effects/tracks/bullet_track_aim_to_point.h"
#include "effects/tracks/bullet_track_aim_to_point_curve.h"
#include "effects/tracks/bullet_track_aim_to_point_parbola.h"
#include "effects/tracks/bullet_track_cache.h"
#include "effects/tracks/bullet_track_fly_to_target.h"
#include "effects/tracks/bullet_track_keep_tail.h"
#include "effects/tracks/bullet_track_line_link_to_target.h"
#include "effects/tracks/bullet_track_lua_delegate.h"
#include "effects/tracks/bullet_track_parbola_no_lock.h"
#include "effects/tracks/bullet_track_serial_list.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/prefab.h"
#include "engine/services.h"
#include "lua/lua_env.h"
#include "scripting/lua_table_delegate.h"

namespace {

// Compares the frame cost of engine bullets with raw ray tests, then weighs the trajectory kinds
// against one another. BuildBattle and BuildTrackBattle reset the engine, place the same seeded
// boxes and bullet starts, and step ten untimed frames; the benchmarks then time Engine::Step, or
// Bullet::Update for a single kind. The bare loop draws on the same position functions, so its
// boxes and rays match. Engine and services are global state, so a battle is taken down before its
// benchmark returns, and a trajectory battle while its Lua environment is still alive.
constexpr int kEffects = 10000;
constexpr int kBullets = 5000;
constexpr int kColliders = 500;
constexpr float kStep = 1.0f / 60;
// At kStep this is 30 / 60 = 0.5 units a frame, for a patrolling bullet and for a bare ray alike.
constexpr float kSpeed = 30;

// Flies back and forth along x, line-casting each step: always in flight.
class PatrolTrack final : public IBulletTrack {
public:
    bool CanRemove() override { return false; }
    void Start(Bullet* b, Effect*) override { bullet_ = b; }
    void Update(float dt) override {
        engine::Transform& t = *bullet_->transform();
        glm::vec3 to = t.position() + glm::vec3(direction_ * kSpeed * dt, 0, 0);
        // The step that crosses the limit is still taken and the next one turns back: from x =
        // 49.8 a bullet goes to 50.3, then to 49.8 again. The bare loop must turn by the same
        // rule, or the two would cast different segments.
        if (to.x > 50 || to.x < -50) direction_ = -direction_;
        engine::RaycastHit hit;
        // Cast from where the last step ended, before lastPos moves on, so consecutive segments
        // join without gaps.
        hits += engine::Physics::Linecast(bullet_->lastPos, to, &hit) ? 1 : 0;
        t.SetPosition(to);
        bullet_->lastPos = to;
    }
    void Destroy() override {}
    void TriggerEnter(engine::Collider*) override {}
    static inline long hits = 0;

private:
    Bullet* bullet_ = nullptr;
    float direction_ = 1;
};

// One bare ray. It is kept between frames because the end of one segment is the start of the next.
struct Segment {
    glm::vec3 from, to;
};

// The fixed seed makes each call return the same list, which is what lets the engine battles and
// the bare world share one set of boxes. A change to the seed or to the draws moves the boxes for
// all the benchmarks here, so new timings no longer compare with old ones.
std::vector<glm::vec3> ColliderPositions() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> xz(-50, 50), y(0, 10);
    std::vector<glm::vec3> out;
    for (int i = 0; i < kColliders; ++i) out.emplace_back(xz(rng), y(rng), xz(rng));
    return out;
}

// Seeded apart from the boxes so the starts do not repeat their positions. x stays within the
// patrol limits of -50 and 50, so no bullet begins outside them.
std::vector<glm::vec3> BulletStarts() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> xz(-50, 50), y(0, 10);
    std::vector<glm::vec3> out;
    for (int i = 0; i < kBullets; ++i) out.emplace_back(xz(rng), y(rng), xz(rng));
    return out;
}

std::shared_ptr<EffectConfig> Config() {
    auto config = std::make_shared<EffectConfig>();
    config->SetName("spark");
    config->prefab = AssetRef<engine::Prefab>(engine::Prefab::Parse(R"({"name": "spark"})", "spark", "bench"));
    return config;
}

void BuildBattle(bool withEffects) {
    engine::Engine::Reset();
    engine::Services::Current().Clear();  // the effect manager from nothing
    auto container = engine::GameObject::Create("Effects");
    EffectMgr::Instance().objectContainer = &container->transform();
    for (const glm::vec3& p : ColliderPositions()) {
        auto go = engine::GameObject::Create("box");
        go->transform().SetPosition(p);
        go->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(1));
    }
    if (withEffects) {
        // One config serves all the effects. The callback holds its own shared pointer, so the
        // prefab it reads stays alive whether Generate calls back at once or later.
        auto config = Config();
        for (int i = 0; i < kEffects; ++i)
            EffectMgr::Generate(nullptr, config, [config](Effect* e) {
                if (e) e->Initialize(nullptr, glm::vec3(0), glm::quat(1, 0, 0, 0), config->prefab.get(), Effect::LOOP_TIME);
            });
    }
    auto bulletConfig = std::make_shared<BulletConfig>();
    auto shooter = engine::GameObject::Create("shooter");
    for (const glm::vec3& p : BulletStarts()) {
        auto go = engine::GameObject::Create("bullet");
        go->transform().SetPosition(p);
        auto* b = go->AddComponent<Bullet>();
        b->InitWithCfg(bulletConfig);
        // A single shooter stands in for all of them: it is moved to each start before that
        // bullet's launch.
        shooter->transform().SetPosition(p);
        b->Launch(&shooter->transform(), std::make_shared<PatrolTrack>());
    }
    // Ten frames outside the timing keep the start-up work of the new objects out of the
    // measurement.
    for (int i = 0; i < 10; ++i) engine::Engine::Step(kStep);
}

// Argument 1 adds the effects and 0 leaves them out, so the difference between the two frame times
// is the effects' share.
void BM_CombatFrame(benchmark::State& state) {
    const bool withEffects = state.range(0) != 0;
    BuildBattle(withEffects);
    for (auto _ : state) engine::Engine::Step(kStep);
    // An inverted rate is elapsed time divided by the count, in seconds: a 10 ms frame over 5,000
    // bullets gives 0.000002, or 2 µs. The whole frame is charged to the bullets, effects included
    // when they are on.
    state.counters["ns_per_bullet"] = benchmark::Counter(double(state.iterations()) * kBullets,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["effects"] = withEffects ? kEffects : 0;
    // Read before the reset below takes the battle down.
    state.counters["live_effects"] = double(EffectMgr::Instance().liveEffectCount());
    engine::Engine::Reset();
    engine::Services::Current().Clear();  // the effect manager from nothing
}
BENCHMARK(BM_CombatFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same boxes and the same per-frame segments straight on a Bullet world.
void BM_BareBulletRayTests(benchmark::State& state) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    // Bullet takes half extents, so 0.5 on each axis is the same unit cube as a BoxCollider of
    // size 1. One shape serves all the objects and has to outlive them.
    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (const glm::vec3& p : ColliderPositions()) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&box);
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(p.x, p.y, p.z));
        // Set before the object is added, since Bullet computes its broadphase bounds from the
        // transform at that moment.
        o->setWorldTransform(t);
        world.addCollisionObject(o.get());
        objects.push_back(std::move(o));
    }
    world.updateAabbs();
    std::vector<Segment> segments;
    std::vector<float> direction(kBullets, 1.0f);
    // Starts with zero length: the first frame moves `from` to p and `to` half a unit along x.
    for (const glm::vec3& p : BulletStarts()) segments.push_back({p, p});
    long hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBullets; ++i) {
            Segment& s = segments[size_t(i)];
            s.from = s.to;
            s.to = s.from + glm::vec3(direction[size_t(i)] * kSpeed * kStep, 0, 0);
            if (s.to.x > 50 || s.to.x < -50) direction[size_t(i)] = -direction[size_t(i)];
            btVector3 from(s.from.x, s.from.y, s.from.z), to(s.to.x, s.to.y, s.to.z);
            // Made anew for each ray because it remembers the closest hit so far; a reused one
            // would hide farther hits of later rays.
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            world.rayTest(from, to, result);
            hits += result.hasHit() ? 1 : 0;
        }
    }
    // Keeps the compiler from discarding the ray tests as unused work.
    benchmark::DoNotOptimize(hits);
    state.counters["ns_per_bullet"] = benchmark::Counter(double(state.iterations()) * kBullets,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // `objects` is declared after `world` and so destroyed first; without the removal the world's
    // destructor would visit freed objects.
    for (auto& o : objects) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_BareBulletRayTests)->Unit(benchmark::kMillisecond);

// --- trajectories ---------------------------------------------------------------------
// Every flight outlasts a run (slow, far, long-lived), so the mix stays the same
// frame after frame; the aimed kinds line-cast through the boxes (untagged: they fly on).
using Id = BulletTrackCache::CacheID;
// Sizes byKind, deals out the bullets and sets the range of BM_TrackKindStep. A kind added to the
// pool also needs a case in Track, which otherwise returns null for it.
constexpr int kKinds = BulletTrackCache::kKindCount;
constexpr float kSlow = 3;
constexpr float kLong = 1000;

// Running this chunk returns a factory, and each call of the factory builds a separate table, so
// every Lua bullet has its own `t.transform`. kSlow is a Lua global here and must be set before
// the first Update.
const char* kLuaFlight = R"(
    return function()
        local t = {}
        function t.Start(bullet, effect) t.transform = bullet.transform end
        function t.Update(dt) t.transform.position = t.transform.position + Vector3(kSlow * dt, 0, 0) end
        function t.CanRemove() return false end
        return t
    end
)";

// Members are destroyed in reverse order, so `env` comes first to outlive the Lua function
// declared after it. The pointers in byKind are not owned and hold only until the engine is reset.
struct TrackBattle {
    lua::LuaEnv env;
    lua::LuaFunction makeLuaFlight;
    std::shared_ptr<engine::GameObject> far;  // what the homing kinds fly at
    std::array<std::vector<Bullet*>, kKinds> byKind;
};

// Takes a trajectory of the given kind from the pool and sets it up for a bullet starting at
// `from`. battle.far and battle.makeLuaFlight must be set already.
std::shared_ptr<IBulletTrack> Track(TrackBattle& battle, Id kind, const glm::vec3& from) {
    BulletTrackCache& pool = BulletTrackCache::Instance();
    engine::Transform* far = &battle.far->transform();
    // Far beyond the boxes, which end at x = 50. At 3 units a second, 500 units take about 167 s,
    // against some 10 s in a run.
    const glm::vec3 ahead = from + glm::vec3(500, 0, 0);
    switch (kind) {
        case Id::BulletTrackLuaDelegate: {
            auto t = pool.Get<BulletTrackLuaDelegate>();
            auto d = std::make_shared<LuaTableDelegate>();
            d->Bind(lua::LuaTable(battle.makeLuaFlight.Call<lua::LuaRef>().value));
            t->InitWith(d);
            return t;
        }
        case Id::BulletTrackKeepTail: {
            auto t = pool.Get<BulletTrackKeepTail>();
            t->InitWith(kLong);
            return t;
        }
        // The shot comes first and outlasts the run, so the tail queued behind it is not reached
        // while timing.
        case Id::BulletTrackSerialList: {
            auto t = pool.Get<BulletTrackSerialList>();
            t->InitWith(nullptr);
            auto shot = pool.Get<BulletTrackAimToPoint>();
            shot->InitWith(1, ahead, kLong, kSlow, 0);
            t->AddTrack(shot);
            auto tail = pool.Get<BulletTrackKeepTail>();
            tail->InitWith(1);
            t->AddTrack(tail);
            return t;
        }
        case Id::BulletTrackLineLinkToTarget: {
            auto t = pool.Get<BulletTrackLineLinkToTarget>();
            t->InitWith(nullptr, from, far, glm::vec3(0), kLong, nullptr);
            return t;
        }
        case Id::BulletTrackParbolaNoLock: {
            auto t = pool.Get<BulletTrackParbolaNoLock>();
            t->InitWith(ahead, 0.01f, kLong, nullptr);
            return t;
        }
        case Id::BulletTrackFlyToTarget: {
            auto t = pool.Get<BulletTrackFlyToTarget>();
            t->InitWith(nullptr, ahead, 0.5f, kSlow, 0, nullptr);
            return t;
        }
        case Id::BulletTrackAimToPoint: {
            auto t = pool.Get<BulletTrackAimToPoint>();
            t->InitWith(1, ahead, kLong, kSlow, 0);
            return t;
        }
        case Id::BulletTrackAimToPointParbola: {
            auto t = pool.Get<BulletTrackAimToPointParbola>();
            t->InitWith(1, ahead, 0.001f, kLong, kSlow);
            return t;
        }
        case Id::BulletTrackAimToPointCurve: {
            auto t = pool.Get<BulletTrackAimToPointCurve>();
            t->InitWith(1, far->position(), 1, kLong, kSlow, 30, 20, far, 0, 0, 0);
            return t;
        }
    }
    return nullptr;
}

// 5,000 bullets over the nine kinds, in turn, among the 500 boxes.
void BuildTrackBattle(TrackBattle& battle) {
    engine::Engine::Reset();
    engine::Services::Current().Clear();  // the effect manager and the trajectory pool from nothing
    for (const glm::vec3& p : ColliderPositions()) {
        auto go = engine::GameObject::Create("box");
        go->transform().SetPosition(p);
        go->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(1));
    }
    battle.env.SetGlobal("kSlow", kSlow);
    // The value is what the chunk returns, the factory itself; Track calls it once per Lua bullet.
    battle.makeLuaFlight = battle.env.DoString<lua::LuaFunction>(kLuaFlight).value;
    battle.far = engine::GameObject::Create("far");
    battle.far->transform().SetPosition(glm::vec3(5000, 5, 0));
    auto bulletConfig = std::make_shared<BulletConfig>();
    auto shooter = engine::GameObject::Create("shooter");
    const std::vector<glm::vec3> starts = BulletStarts();
    for (size_t i = 0; i < starts.size(); ++i) {
        // Dealt out in turn: 5,000 over nine kinds gives 556 bullets to kinds 0 to 4 and 555 to
        // the other four. The starts are random, so each kind is spread through the boxes.
        const Id kind = Id(int32_t(i % kKinds));
        auto go = engine::GameObject::Create("bullet");
        go->transform().SetPosition(starts[i]);
        auto* b = go->AddComponent<Bullet>();
        b->InitWithCfg(bulletConfig);
        shooter->transform().SetPosition(starts[i]);
        b->Launch(&shooter->transform(), Track(battle, kind, starts[i]));
        battle.byKind[size_t(kind)].push_back(b);
    }
    for (int i = 0; i < 10; ++i) engine::Engine::Step(kStep);
}

// Must run before the TrackBattle goes out of scope: the bullets and pooled trajectories can hold
// Lua tables, which have to be released while `env` still exists. The pointers in byKind dangle
// afterwards.
void EndTrackBattle(TrackBattle& battle) {
    engine::Engine::Reset();
    engine::Services::Current().Clear();  // the effect manager and the trajectory pool from nothing
    battle.makeLuaFlight = {};
}

// The whole frame of the mix.
void BM_TrackMixFrame(benchmark::State& state) {
    TrackBattle battle;
    BuildTrackBattle(battle);
    for (auto _ : state) engine::Engine::Step(kStep);
    state.counters["ns_per_bullet"] = benchmark::Counter(double(state.iterations()) * kBullets,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    EndTrackBattle(battle);
}
// The count is fixed because the bullets keep flying: a run of free length would time them at
// other distances from the boxes.
BENCHMARK(BM_TrackMixFrame)->Iterations(600)->Unit(benchmark::kMillisecond);

// One kind's bullets stepping (Bullet::Update: the trajectory's step and its
// hit test) inside the same mixed world.
void BM_TrackKindStep(benchmark::State& state) {
    const auto kind = size_t(state.range(0));
    TrackBattle battle;
    BuildTrackBattle(battle);
    const std::vector<Bullet*>& bullets = battle.byKind[kind];
    // No Engine::Step here, so the other kinds' bullets stay where they are and the rest of the
    // frame's work is not counted.
    for (auto _ : state)
        for (Bullet* b : bullets) b->Update();
    state.SetLabel(BulletTrackCache::Name(Id(int32_t(kind))));
    // Divided by this kind's own count, 556 or 555, so the kinds compare per bullet.
    state.counters["ns_per_bullet"] = benchmark::Counter(double(state.iterations()) * double(bullets.size()),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    EndTrackBattle(battle);
}
// 600 frames: 10 s of flight, 30 units, the aimed kinds still among the boxes.
BENCHMARK(BM_TrackKindStep)->DenseRange(0, kKinds - 1)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

// No teardown callback is passed, since each benchmark cleans up after itself. The macro ends in a
// static_assert that takes this semicolon.
SALVO_BENCHMARK_MAIN();
