// After warm-up, spawning and recycling effects and bullets allocates nothing
// on the heap: every operator new of the program is counted while a window is open.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "effects/tracks/bullet_track_aim_to_point.h"
#include "effects/tracks/bullet_track_cache.h"
#include "effects/tracks/bullet_track_keep_tail.h"
#include "effects/tracks/bullet_track_serial_list.h"
#include "effects_fixture.h"
#include "lua/lua_env.h"
#include "test_track.h"

namespace {

// The replaced operators below read this from any thread, and even before main. Its constant
// initial value means that it is ready before other static objects allocate.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

// Opens a counting window for its own lifetime. Windows must not be nested: an inner one resets
// the count and stops the counting when it ends, while the outer is still open.
struct CountAllocations {
    CountAllocations() {
        // Reset before counting is switched on, so nothing counted in the new window is lost.
        allocations = 0;
        counting = true;
    }
    ~CountAllocations() { counting = false; }
};

}  // namespace

// Every form of the global allocator goes through malloc / free here, so a
// sanitizer never sees one side replaced and the other not.
namespace {

// Counts a request while a window is open and then serves it from the C heap; null means that
// memory ran out. Direct calls of malloc elsewhere are not counted.
void* Allocate(std::size_t size, std::size_t alignment = 0) {
    // Relaxed order is enough, since the counter guards no other data.
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing forms would take for a failure.
    if (size == 0) size = 1;
    // The default alignment of 0 ends here too, as malloc already aligns for ordinary types.
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up: 100
    // bytes at alignment 64 give 163 / 64 = 2 blocks, or 128 bytes.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

}  // namespace

// free() matches the malloc() of Allocate.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
// Goes through the single form, so an array is counted once and a failure throws from there.
void* operator new[](std::size_t size) { return operator new(size); }
// Hands the null of a failed allocation to the caller instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) {
    if (void* p = Allocate(size, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) { return operator new(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(a));
}
// free takes memory from malloc and aligned_alloc alike, and ignores null, so the forms below need
// neither size nor alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// Fixture that preloads one effect and one bullet and tracks the ids given out, so that whatever a
// round spawned can be found again without callbacks, which might allocate.
class NoAlloc : public effects_test::EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AddConfigs({{"fx/spark.asset", effects_test::EffectAsset("spark", R"(, "sortingOrder": 2)")},
                    {"fx/shot.asset", effects_test::BulletAsset(false)}});
        owner = engine::GameObject::Create("owner");
        // Made once and reused in each round, so Round itself creates no trajectories. The array
        // holds 64, which is the largest n that Round may take.
        for (auto& t : tracks) t = std::make_shared<effects_test::StraightTrack>(glm::vec3(0, 0, 1), 10, 100);
        int loaded = 0;
        Mgr().PreloadEffectPrefabs({"fx/spark.asset"}, [&](bool) { ++loaded; });
        Mgr().PreloadBulletPrefabs({"fx/shot.asset"}, [&](bool) { ++loaded; });
        // With both configurations loaded, requests are answered within the call, so Round can
        // recycle right after spawning.
        StepUntil([&] { return loaded == 2; });
    }

    // One round: `n` effects and `n` bullets spawned, then all recycled.
    void Round(int n) {
        for (int i = 0; i < n; ++i) {
            EffectMgr::Generate(owner.get(), glm::vec3(i, 0, 0), glm::quat(1, 0, 0, 0), "fx/spark.asset", 1, nullptr);
            EffectMgr::GenerateBullet("fx/shot.asset", &owner->transform(), glm::vec3(0, 1, 0), tracks[i], i, nullptr);
        }
        // Each pass takes two ids, one for the effect and one for the bullet: Round(64) uses 128.
        Recycle(2 * n);
    }

    // Ends what the next `n` ids name: effects are destroyed, bullets hit (which
    // ends their trajectories, back to their pool) and destroyed.
    void Recycle(int n) {
        // Relies on ids being handed out without gaps from firstId on. An id names an effect or a
        // bullet, and one that has already ended is skipped.
        for (int32_t id = firstId; id < firstId + n; ++id) {
            if (Effect* e = EffectMgr::GetEffect(id)) EffectMgr::Destroy(e->gid);
            if (Bullet* b = EffectMgr::GetBullet(id)) {
                b->Bomb();
                EffectMgr::DestroyBullet(b->gid);
            }
        }
        // Moves to the first id of the next round; the tests compare this with the manager's own
        // counter.
        firstId += n;
    }

    // Allocations over five rounds of `spawn` and then `Recycle(n)`, the frame
    // between them left out.
    template <class Spawn>
    long AllocationsOverFiveRounds(Spawn spawn, int n) {
        long counted = 0;
        for (int i = 0; i < 5; ++i) {
            {
                CountAllocations window;
                spawn();
                // Read while the window is open, because the next window resets the count to zero.
                counted += allocations;
            }
            // Left outside both windows, so allocations made by the frame itself do not count
            // against spawning or recycling.
            Frame();
            {
                CountAllocations window;
                Recycle(n);
                counted += allocations;
            }
        }
        return counted;
    }

    std::shared_ptr<engine::GameObject> owner;
    std::array<std::shared_ptr<IBulletTrack>, 64> tracks;
    int32_t firstId = 1;
};

TEST_F(NoAlloc, SpawningAndRecyclingAfterWarmUpAllocatesNothing) {
    // The warm-up lets the pools reach 64 instances of each kind and lets the containers grow to
    // the size they need.
    for (int i = 0; i < 3; ++i) {
        Round(64);
        Frame();
    }
    // 64 effects and 64 bullets are parked; fewer would mean that the measured rounds still had to
    // create some.
    ASSERT_EQ(container->transform().childCount(), 128);
    long counted = 0;
    for (int i = 0; i < 5; ++i) {
        {
            CountAllocations window;
            Round(64);
            counted += allocations;
        }
        Frame();
    }
    EXPECT_EQ(counted, 0);
    {
        CountAllocations window;  // the counter sees allocations at all
        // Allocates for the string object and again for its 100 characters. Without this check, a
        // counter that never worked would pass the test with 0.
        auto probe = std::make_unique<std::string>(100, 'x');
        EXPECT_GE(allocations, 1);
    }
    // Eight rounds of 128 ids lead from 1 to 1025 on both sides, so no request was refused an id
    // or left out of recycling.
    EXPECT_EQ(Mgr().nextId(), firstId);
    EXPECT_EQ(container->transform().childCount(), 128);  // the same instances, over and over
}

// Launching on trajectories taken from their pool: once the stacks are warm,
// taking, configuring, flying and returning them allocates nothing either.
TEST_F(NoAlloc, LaunchingOnPooledTrajectoriesAfterWarmUpAllocatesNothing) {
    BulletTrackCache& pool = BulletTrackCache::Instance();
    auto round = [&](int n) {
        for (int i = 0; i < n; ++i) {
            // Alternates between a single trajectory and a list with a child, so 64 launches take
            // 32 of each kind.
            if (i % 2 == 0) {
                auto shot = pool.Get<BulletTrackAimToPoint>();
                shot->InitWith(1, glm::vec3(0, 1, 10), 5, 10, 0);
                EffectMgr::GenerateBullet("fx/shot.asset", &owner->transform(), glm::vec3(0, 1, 0), std::move(shot), i,
                                          nullptr);
            } else {
                auto list = pool.Get<BulletTrackSerialList>();
                list->InitWith(nullptr);
                auto tail = pool.Get<BulletTrackKeepTail>();
                tail->InitWith(1);
                // The list takes over the child, so returning the list has to bring the tail back
                // to its pool as well.
                list->AddTrack(std::move(tail));
                EffectMgr::GenerateBullet("fx/shot.asset", &owner->transform(), glm::vec3(0, 1, 0), std::move(list), i,
                                          nullptr);
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        round(64);
        // The frame runs between launch and recycling, so the trajectories really fly before they
        // are returned.
        Frame();
        Recycle(64);
    }
    EXPECT_EQ(AllocationsOverFiveRounds([&] { round(64); }, 64), 0);
    // All 32 came back. A trajectory that was still held somewhere would be missing from this
    // count.
    EXPECT_EQ(pool.pooledCount(BulletTrackCache::CacheID::BulletTrackAimToPoint), 32u);
    EXPECT_EQ(pool.pooledCount(BulletTrackCache::CacheID::BulletTrackKeepTail), 32u);
}

// The same from Lua, with paths too long to sit in a short string: a spawn
// without callbacks copies nothing of its arguments.
TEST_F(NoAlloc, SpawningFromLuaWithoutCallbacksAfterWarmUpAllocatesNothing) {
    const std::string effect = "fx/combat/effects/impact_spark_small.asset";
    const std::string bullet = "fx/combat/bullets/rifle_standard_round.asset";
    AddConfigs({{effect, effects_test::EffectAsset("spark")}, {bullet, effects_test::BulletAsset(false)}}, "combat");
    int loaded = 0;
    Mgr().PreloadEffectPrefabs({effect}, [&](bool) { ++loaded; });
    Mgr().PreloadBulletPrefabs({bullet}, [&](bool) { ++loaded; });
    StepUntil([&] { return loaded == 2; });
    // The stacks are dropped so that the warm-up below has to fill them through the Lua calls.
    engine::Services::Current().Reset<BulletTrackCache>();  // a pool without stacks
    // Declared before the functions taken from it, so they are released before the environment
    // goes.
    lua::LuaEnv env;
    env.SetGlobal("EFFECT", effect);
    env.SetGlobal("BULLET", bullet);
    // The chunk runs once and prepares the vectors and lookups; the function it returns then
    // reuses them, so the measured calls do little besides spawning.
    auto made = env.DoString<lua::LuaFunction>(R"(
        local origin, euler, target = Vector3(0, 0, 0), Vector3(0, 90, 0), Vector3(0, 0, 50)
        local pool, ids = BulletTrackCache.Instance, BulletTrackCache.CacheID
        return function(n)
            for i = 1, n do
                EffectMgr.Generate(nil, origin, euler, EFFECT, 1, nil)
                EffectMgr.Generate(nil, EFFECT, 1, nil)
                local track = pool:Get(ids.BulletTrackAimToPoint)
                track:InitWith(1, target, 5, 10, 0)
                EffectMgr.GenerateBullet(BULLET, nil, origin, track, i, nil)
            end
        end
    )");
    ASSERT_TRUE(made.ok) << made.error;
    const lua::LuaFunction spawn = made.value;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(spawn.Call(16).ok);
        Frame();
        // Each pass of the script spawns two effects and one bullet, so 16 passes take 48 ids.
        Recycle(48);
    }
    EXPECT_EQ(AllocationsOverFiveRounds([&] { spawn.Call(16); }, 48), 0);
    // Eight rounds of 48 ids end at 385. The measured calls do not check their result, but one
    // that stopped early would use fewer ids and show up here.
    EXPECT_EQ(Mgr().nextId(), firstId);
    engine::Services::Current().Reset<BulletTrackCache>();  // a pool without stacks
}

}  // namespace
