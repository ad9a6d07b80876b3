// Pools, ids, limits, eviction and idle trimming of the effect manager.
#include "effects_fixture.h"

namespace {

using effects_test::EffectAsset;

// Fixture with 25 plain effect configurations, enough to overrun the limit of 20 caches, plus two
// broken entries: a configuration without a template and a text file that is no configuration.
class EffectPool : public effects_test::EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        loading_test::Files files;
        for (int i = 0; i < 25; ++i) files["fx/e" + std::to_string(i) + ".asset"] = EffectAsset("spark" + std::to_string(i));
        files["fx/empty.asset"] = R"({"class": "EffectConfig", "fields": {}})";
        files["fx/text.txt"] = "not a config";
        AddConfigs(files);
    }
    // Must build the same names as the loop in SetUp; Path(3) gives fx/e3.asset. Valid for 0 to
    // 24.
    static std::string Path(int i) { return "fx/e" + std::to_string(i) + ".asset"; }
};

TEST_F(EffectPool, AnEndedEffectIsParkedInactiveUnderEffectsAndComesBack) {
    Effect* first = Spawn(Path(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gid, 1);
    EXPECT_EQ(first->resPath, Path(0));
    // The object is named after the asset file, not after the template, which is called spark0.
    EXPECT_EQ(first->gameObject()->name(), "e0");
    EXPECT_EQ(EffectMgr::GetEffect(1), first);

    EffectMgr::Destroy(first->gid);
    EXPECT_EQ(first->gid, 0);
    EXPECT_EQ(EffectMgr::GetEffect(1), nullptr);
    EXPECT_FALSE(first->gameObject()->activeSelf());
    // Parked instances hang under the container. Spawn passes no owner, so the instance has no
    // parent once it is live again.
    EXPECT_EQ(first->transform()->parent(), &container->transform());
    EXPECT_EQ(Mgr().FindEffectCache(Path(0))->queue->size(), 1u);

    Effect* again = Spawn(Path(0));
    EXPECT_EQ(again, first);  // the same instance, live again with a new id
    EXPECT_EQ(again->gid, 2);
    EXPECT_TRUE(again->gameObject()->activeInHierarchy());
    EXPECT_EQ(again->transform()->parent(), nullptr);
}

TEST_F(EffectPool, PoolsAreFirstInFirstOut) {
    Effect* a = Spawn(Path(0));
    Effect* b = Spawn(Path(0));
    Mgr().DestroyEffect(a, false);
    Mgr().DestroyEffect(b, false);
    Mgr().DestroyEffect(b, false);  // a second end does not queue it twice
    // Three entries here would mean that b could later be handed to two callers at once.
    EXPECT_EQ(Mgr().FindEffectCache(Path(0))->queue->size(), 2u);
    // The queue holds a and then b, so the one that ended first comes back first.
    EXPECT_EQ(Spawn(Path(0)), a);
    EXPECT_EQ(Spawn(Path(0)), b);
}

TEST_F(EffectPool, OneIdCounterForEffectsAndBullets) {
    // The bullet configuration goes into a second bundle, as SetUp has already filled the first.
    AddConfigs({{"fx/b.asset", effects_test::BulletAsset(false)}}, "bullets");
    Effect* e = Spawn(Path(0));
    Bullet* b = nullptr;
    // A bullet can be requested with neither a shooter nor a trajectory; here it just has to take
    // the next id.
    EffectMgr::GenerateBullet("fx/b.asset", nullptr, glm::vec3(0), nullptr, 7, [&](Bullet* got) { b = got; });
    StepUntil([&] { return b != nullptr; });
    ASSERT_TRUE(e && b);
    EXPECT_EQ(e->gid, 1);
    EXPECT_EQ(b->gid, 2);
    EXPECT_EQ(Spawn(Path(1))->gid, 3);
}

TEST_F(EffectPool, TimedEffectEndsOnTheFirstFrameAfterItsTime) {
    Effect* e = Spawn(Path(0), 0.5f);
    ASSERT_NE(e, nullptr);
    // Read after Spawn has returned, so the measured span may differ slightly from the effect's
    // own, which the upper bound below allows for.
    const float started = engine::Time::time();
    StepUntil([&] { return e->gid == 0; }, 120);
    EXPECT_FALSE(e->gameObject()->activeSelf());
    EXPECT_GT(engine::Time::time() - started, 0.5f);
    // Two frames of slack: with frames of 1/60 s the end has to fall between 0.5 s and about 0.533
    // s.
    EXPECT_LT(engine::Time::time() - started, 0.5f + 2.0f / 60);
}

TEST_F(EffectPool, LoopingEffectNeverEndsByTime) {
    Effect* e = Spawn(Path(0), Effect::LOOP_TIME);
    Seconds(10);
    EXPECT_GT(e->gid, 0);
    EXPECT_TRUE(e->keepLooping);
}

TEST_F(EffectPool, FollowingOwnerEndsAfterTheFrameTicksOfTheFrameItTurnsInactive) {
    auto owner = engine::GameObject::Create("owner");
    Effect* e = nullptr;
    EffectMgr::Generate(owner.get(), glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0), Path(0), -1, [&](Effect* got) { e = got; });
    StepUntil([&] { return e != nullptr; });
    ASSERT_NE(e, nullptr);
    // A frame with the owner still active comes first, to show that following alone does not end
    // the effect.
    Frame();
    EXPECT_GT(e->gid, 0);
    owner->SetActive(false);
    // A single frame must be enough: the effect notices the inactive owner within the same frame,
    // not one later.
    Frame();
    EXPECT_EQ(e->gid, 0);
}

TEST_F(EffectPool, LimitRefusesNewInstancesQuietlyButNotPooledOnes) {
    Mgr().SetMaxEffectCount(Path(0), 2);
    Effect* a = Spawn(Path(0));
    Effect* b = Spawn(Path(0));
    // Clears what loading may have logged, so the check below sees the refusal alone.
    log.Clear();
    // Two instances exist, so a third is refused. The callback is still answered, with null, and
    // Spawn does not wait in vain.
    EXPECT_EQ(Spawn(Path(0)), nullptr);
    EXPECT_TRUE(log.Errors().empty());
    Mgr().DestroyEffect(a, false);
    EXPECT_EQ(Spawn(Path(0)), a);  // from the pool: not limited
    Mgr().DestroyEffect(b, false);
    Mgr().DestroyEffect(a, false);
    // Both instances are parked again, so this request takes one from the pool and the limit of
    // two does not stand in its way.
    EXPECT_NE(Spawn(Path(0)), nullptr);
}

TEST_F(EffectPool, The21stCacheEvictsTheLeastRecentlyUsedWithItsPool) {
    // Turns null when the instance is destroyed, which a raw pointer could not show.
    engine::Ref<Effect> parkedFirst;
    for (int i = 0; i < 20; ++i) {
        Effect* e = Spawn(Path(i));
        ASSERT_NE(e, nullptr);
        if (i == 0) parkedFirst = e;
        // Parks the instance, so each of the 20 caches holds one when the eviction comes.
        Mgr().DestroyEffect(e, false);
        Seconds(1.1f);  // a second apart: the eviction order is defined
    }
    Spawn(Path(1));  // path 1 used again: path 0 is now the least recently used
    ASSERT_NE(Spawn(Path(20)), nullptr);
    // The count stays at 20 because the new cache replaces an old one.
    EXPECT_EQ(Mgr().effectCaches().size(), 20u);
    EXPECT_EQ(Mgr().FindEffectCache(Path(0)), nullptr);
    EXPECT_NE(Mgr().FindEffectCache(Path(1)), nullptr);
    EXPECT_EQ(Mgr().effectCaches().front()->effectPath, Path(20));  // in the evicted one's place
    // The evicted instance is destroyed with the frame, so its reference is checked after it.
    Frame();
    EXPECT_EQ(parkedFirst.get(), nullptr);  // its pooled instance was destroyed
}

TEST_F(EffectPool, IdleCacheIsTrimmedToItsQueueLimitWhenTheNextCacheIsAdded) {
    Mgr()._effectQueueTimeThreshold = 2;
    std::vector<Effect*> live;
    // The six are live at the same time, which forces six separate instances; ending each before
    // the next spawn would reuse one.
    for (int i = 0; i < 6; ++i) live.push_back(Spawn(Path(0)));
    for (Effect* e : live) Mgr().DestroyEffect(e, false);
    auto* cache = Mgr().FindEffectCache(Path(0));
    EXPECT_EQ(cache->queue->size(), 6u);
    // About 1 s of idling is below the threshold of 2 s, so adding the next cache must leave the
    // six alone.
    Seconds(1);
    Spawn(Path(1));  // not idle long enough yet
    EXPECT_EQ(cache->queue->size(), 6u);
    // Brings the idle time to about 2.5 s, past the threshold. Nothing is trimmed by waiting
    // alone; the cache added next does it.
    Seconds(1.5f);
    Spawn(Path(2));
    EXPECT_EQ(cache->queue->size(), 4u);  // _maxEffectQueueCount
    Frame();
    EXPECT_EQ(container->transform().childCount(), 4);  // the two oldest were destroyed
    // Trimming takes from the front: of live[0] to live[5] the first two are gone, so live[2] is
    // next in line.
    EXPECT_EQ(Spawn(Path(0)), live[2]);
}

TEST_F(EffectPool, TwoRequestsInOneFrameStartOneLoad) {
    int answers = 0;
    std::vector<Effect*> got;
    // No frame runs between the two calls, so the second finds the cache that the first created,
    // still loading, and has to wait with it.
    for (int i = 0; i < 2; ++i)
        EffectMgr::Generate(nullptr, Path(3), 5, [&](Effect* e) { ++answers, got.push_back(e); });
    EXPECT_EQ(Mgr().effectCaches().size(), 1u);
    EXPECT_TRUE(Mgr().effectCaches()[0]->loading);
    StepUntil([&] { return answers == 2; });
    ASSERT_EQ(got.size(), 2u);
    // One shared load must still give each caller an instance of its own.
    EXPECT_TRUE(got[0] && got[1] && got[0] != got[1]);
}

TEST_F(EffectPool, RequestsOnAColdCacheAreAnsweredInTheOrderTheyCame) {
    std::vector<int> order;
    // i is captured by value because the callbacks run after the loop has moved on.
    for (int i = 0; i < 3; ++i) EffectMgr::Generate(nullptr, Path(4), 5, [&order, i](Effect*) { order.push_back(i); });
    StepUntil([&] { return order.size() == 3; });
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));

    // Bullets have caches and waiting requests of their own, so the order is checked for them
    // separately.
    AddConfigs({{"fx/b.asset", effects_test::BulletAsset(false)}}, "bullets");
    order.clear();
    for (int i = 0; i < 3; ++i)
        EffectMgr::GenerateBullet("fx/b.asset", nullptr, glm::vec3(0), nullptr, i,
                                  [&order, i](Bullet*) { order.push_back(i); });
    StepUntil([&] { return order.size() == 3; });
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2})) << "bullets";
}

TEST_F(EffectPool, MissingTemplateOrConfigurationAnswersNone) {
    // The configuration itself loads, but it names no template, so there is nothing to create an
    // instance from.
    EXPECT_EQ(Spawn("fx/empty.asset"), nullptr);
    EXPECT_TRUE(log.Contains("EffectConfig fx/empty.asset effect prefab missing!"));
    EXPECT_EQ(Spawn("fx/text.txt"), nullptr);  // not an EffectConfig: the cache stays without one
    EXPECT_NE(Mgr().FindEffectCache("fx/text.txt"), nullptr);
    // The second request finds the cache without a configuration, logs the missing prefab and
    // removes the entry, so a later request can start over.
    EXPECT_EQ(Spawn("fx/text.txt"), nullptr);
    EXPECT_TRUE(log.Contains("The cache path : fx/text.txt  prefab is missing!!!!!!"));
    EXPECT_EQ(Mgr().FindEffectCache("fx/text.txt"), nullptr);  // the next request loads again
}

TEST_F(EffectPool, DestroyOfAnUnknownIdDoesNothing) {
    EffectMgr::Destroy(999);
    Effect* e = Spawn(Path(0));
    const int32_t id = e->gid;
    EffectMgr::Destroy(id);
    // The id was released by the first call, so this one finds no effect. Parking it again would
    // make the queue 2 long.
    EffectMgr::Destroy(id);
    EXPECT_EQ(Mgr().FindEffectCache(Path(0))->queue->size(), 1u);
}

TEST_F(EffectPool, ClearCacheForgetsEverythingButTheIdCounter) {
    Effect* parked = Spawn(Path(0));
    Effect* live = Spawn(Path(0));
    Mgr().DestroyEffect(parked, false);
    // Taken before the clear, because raw pointers could not tell afterwards whether the instances
    // still exist.
    engine::Ref<Effect> parkedRef(parked), liveRef(live);
    Mgr().ClearCache();
    Frame();
    EXPECT_EQ(parkedRef.get(), nullptr);  // parked instances are destroyed
    ASSERT_NE(liveRef.get(), nullptr);    // live ones stay, no longer registered
    EXPECT_EQ(Mgr().liveEffectCount(), 0u);
    Mgr().DestroyEffect(live, false);     // ended after the clear: destroyed, not parked
    Frame();
    EXPECT_EQ(liveRef.get(), nullptr);
    // Ids 1 and 2 were given out before the clear. Going on with 3 keeps an old id from naming a
    // new effect.
    EXPECT_EQ(Spawn(Path(0))->gid, 3);
}

TEST_F(EffectPool, ClearQueueKeepsCachesAndConfigurations) {
    Effect* e = Spawn(Path(0));
    engine::Ref<Effect> parked(e);
    Mgr().DestroyEffect(e, false);
    // Unlike ClearCache, this empties the pools but leaves the entries, so the next spawn can
    // create an instance from the configuration it already has.
    Mgr().ClearQueueInCache();
    EXPECT_EQ(Mgr().FindEffectCache(Path(0))->queue->size(), 0u);
    EXPECT_TRUE(Mgr().FindEffectCache(Path(0))->config);
    Frame();
    EXPECT_EQ(parked.get(), nullptr);
    EXPECT_NE(Spawn(Path(0)), nullptr);
}

TEST_F(EffectPool, DeviceClassSetsTheLimits) {
    // One memory size with the limits expected for it, in the order of the checks below.
    struct Case {
        int memory;
        int effectCaches, effectQueue;
        float effectIdle;
        int bulletCaches, bulletQueue;
        float bulletIdle;
    };
    for (const Case& c : {Case{1024, 15, 4, 8, 6, 2, 8}, Case{4096, 64, 8, 20, 15, 4, 20}}) {
        engine::DeviceProfile profile;
        profile.systemMemorySize = c.memory;
        engine::SystemInfo::SetDeviceProfile(profile);
        // Reads the device profile, so the profile has to be set before this call.
        Mgr().InitialCacheStrategy();
        EXPECT_EQ(Mgr()._maxEffectCacheCount, c.effectCaches) << c.memory;
        EXPECT_EQ(Mgr()._maxEffectQueueCount, c.effectQueue) << c.memory;
        EXPECT_EQ(Mgr()._effectQueueTimeThreshold, c.effectIdle) << c.memory;
        EXPECT_EQ(Mgr()._maxBulletCacheCount, c.bulletCaches) << c.memory;
        EXPECT_EQ(Mgr()._maxBullectQueueCount, c.bulletQueue) << c.memory;
        EXPECT_EQ(Mgr()._bulletQueueTimeThreshold, c.bulletIdle) << c.memory;
    }
}

TEST_F(EffectPool, PreloadLoadsEveryPathOnce) {
    bool done = false;
    // done takes the reported result, so the wait ends on success. The text file is in the list to
    // show that its entry stays without a configuration.
    Mgr().PreloadEffectPrefabs({Path(5), Path(6), "fx/text.txt"}, [&](bool ok) { done = ok; });
    StepUntil([&] { return done; });
    EXPECT_TRUE(Mgr().FindEffectCache(Path(5))->config);
    EXPECT_TRUE(Mgr().FindEffectCache(Path(6))->config);
    EXPECT_FALSE(Mgr().FindEffectCache("fx/text.txt")->config);
    EXPECT_FALSE(Mgr().FindEffectCache(Path(5))->loading);
    Effect* e = nullptr;
    // No frame is stepped after this call, so e is set only if the callback ran inside it.
    EffectMgr::Generate(nullptr, Path(5), 1, [&](Effect* got) { e = got; });
    EXPECT_NE(e, nullptr);  // ready: answered within the call
}

TEST_F(EffectPool, RepeatedPreloadsKeepTheParkedInstancesInUse) {
    std::vector<Effect*> live;
    for (int i = 0; i < 5; ++i) live.push_back(Spawn(Path(7)));
    for (Effect* e : live) Mgr().DestroyEffect(e, false);
    // Each repeat must leave the existing pool in place. A preload that replaced the entry would
    // strand the five parked objects under the container, so both the children and the queue are
    // counted.
    for (int round = 0; round < 4; ++round) {
        bool done = false;
        Mgr().PreloadEffectPrefabs({Path(7)}, [&](bool) { done = true; });
        StepUntil([&] { return done; });
        Frame();
        EXPECT_EQ(container->transform().childCount(), 5) << round;  // none stranded
        EXPECT_EQ(Mgr().FindEffectCache(Path(7))->queue->size(), 5u) << round;
    }
    // The order of the queue has survived as well: the first to end is still the first out.
    EXPECT_EQ(Spawn(Path(7)), live[0]);
}

// Ending an instance is a use of its cache: a pool in use is not trimmed as idle.
TEST_F(EffectPool, EndingAnInstanceKeepsItsCacheFromBeingIdle) {
    Mgr()._effectQueueTimeThreshold = 2;
    Mgr()._maxEffectQueueCount = 2;
    // These end by their own time of 1.5 s, so the pool is used last by the ends and not by the
    // spawns.
    for (int i = 0; i < 6; ++i) Spawn(Path(8), 1.5f);
    Seconds(1.6f);  // all six ended and parked
    auto* cache = Mgr().FindEffectCache(Path(8));
    ASSERT_EQ(cache->queue->size(), 6u);
    Seconds(0.9f);  // 2.5 s after the spawns, 0.9 s after the ends
    // Adding this cache triggers the idle check. Counted from the spawns, 2.5 s would exceed the
    // threshold of 2 s and cut the pool to 2.
    Spawn(Path(9));
    EXPECT_EQ(cache->queue->size(), 6u);
    // Now about 3.1 s have passed since the ends, so the next added cache does trim the pool.
    Seconds(2.2f);
    Spawn(Path(10));
    EXPECT_EQ(cache->queue->size(), 2u);  // idle now
}

}  // namespace
