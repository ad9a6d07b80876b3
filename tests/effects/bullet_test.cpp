// Bullets: launch, one hit per target, the four Bomb forms, decals and the
// script predicates of BulletDestructible.
#include "effects/bullet_destructible.h"
#include "effects_fixture.h"
#include "engine/physics/collider.h"
#include "test_track.h"

namespace {

using effects_test::StraightTrack;

// Fires bullets from one shooter at the origin toward targets on the z axis and checks hits,
// pooling and effects frame by frame. SetUp registers the bullet configurations, Target places a
// box and records its entity id in ids_, and Fire waits for the asynchronous launch to hand over
// the bullet. Tests then step frames until the track or the bullet reaches the state they check. A
// bullet that ends is parked for reuse and not destroyed, so its pointer can still be read
// afterwards, while its gid no longer finds it.
class Bullets : public effects_test::EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AddConfigs({{"fx/plain.asset", effects_test::BulletAsset(false)},
                    {"fx/hit.asset", effects_test::BulletAsset(true, 0.5f)},
                    {"fx/text.txt", "no bullet"},
                    {"fx/sensing.asset", R"({"class": "BulletConfig", "fields": {"flyEffectPrefab": {"name": "fly",
                        "components": [{"type": "SphereCollider", "fields": {"radius": 0.3, "isTrigger": true}}]}}})"}});
        // A static pointer to this fixture's map, so ids that Target adds later are visible
        // through it without passing the map to each track.
        StraightTrack::entityIds = &ids_;
        shooter = engine::GameObject::Create("shooter");
    }
    void TearDown() override {
        // The map is a member of the fixture and dies with it; without this reset the static
        // pointer would dangle into the next test.
        StraightTrack::entityIds = nullptr;
        EffectsTest::TearDown();
    }

    // A box on the z axis with the given predicates.
    BulletDestructible* Target(const std::string& name, float z, int32_t eid, int32_t layer = 0) {
        auto go = engine::GameObject::Create(name);
        go->transform().SetPosition(glm::vec3(0, 0, z));
        go->SetLayer(layer);
        go->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(2, 2, 0.5f));
        // Keyed by raw pointer: the entry does not keep the object alive. The predicates start
        // unset, and the caller assigns them on the returned component.
        ids_[go.get()] = eid;
        return go->AddComponent<BulletDestructible>();
    }
    // Launches with bullet id 42 from the origin and steps frames until the load callback delivers
    // the bullet. The result is null if the callback never ran, which is why some tests assert on
    // it first.
    Bullet* Fire(const std::string& path, std::shared_ptr<IBulletTrack> track) {
        Bullet* got = nullptr;
        EffectMgr::GenerateBullet(path, &shooter->transform(), glm::vec3(0), std::move(track), 42,
                                  [&](Bullet* b) { got = b; });
        StepUntil([&] { return got != nullptr; });
        return got;
    }

    std::unordered_map<const engine::GameObject*, int32_t> ids_;
    std::shared_ptr<engine::GameObject> shooter;
};

TEST_F(Bullets, LaunchResetsTheBulletAndStartsItsTrajectory) {
    auto track = std::make_shared<StraightTrack>(glm::vec3(0, 0, 1), 10, 1);
    Bullet* b = Fire("fx/plain.asset", track);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bulletId, 42);
    EXPECT_EQ(b->resPath, "fx/plain.asset");
    EXPECT_EQ(b->GetBulletForce(), 7);
    EXPECT_EQ(b->GetOwner(), &shooter->transform());
    EXPECT_EQ(track->starts, 1);
    // A fresh bullet must not report id 0 as already hit, or a target with that id could never be
    // struck.
    EXPECT_FALSE(b->hasHitedEid(0));
    ASSERT_TRUE(b->GetFireEffect() && b->GetFlyEffect() && b->GetHitDecal());
    EXPECT_EQ(b->GetHiEffect(), nullptr);
    EXPECT_EQ(b->GetFlyEffect()->transform()->parent(), b->transform());
    EXPECT_TRUE(b->GetFlyEffect()->keepLooping);
    // The bullet's own decal stays hidden; what appears on a struck surface is a copy, as the
    // decal test checks.
    EXPECT_FALSE(b->GetHitDecal()->gameObject()->activeSelf());
    EXPECT_TRUE(b->GetFireEffect()->isOneShot);
}

TEST_F(Bullets, ABulletHitsATargetOnceOnly) {
    int targetHits = 0;
    BulletDestructible* target = Target("target", 3, 100);
    // The comma expression counts the call and then accepts the hit. The counter therefore shows
    // how often the target was asked, not just how often the track reported a hit.
    target->onHit = [&](int32_t, Bullet*) { return ++targetHits, true; };
    target->onChain = [](int32_t, Bullet*) { return true; };  // pierces
    Target("wall", 6, 200)->onReflect = [](int32_t, Bullet*) { return true; };
    auto track = std::make_shared<StraightTrack>(glm::vec3(0, 0, 1), 30, 11);
    Bullet* b = Fire("fx/plain.asset", track);
    ASSERT_NE(b, nullptr);
    // Taken before the bullet ends, because parking resets gid to 0 and the lookup below needs the
    // old value.
    const int32_t gid = b->gid;
    StepUntil([&] { return track->CanRemove(); });
    // Reflections and chains show no hit presentation of their own: the script ends it.
    EXPECT_FALSE(b->hitOver());
    b->Die();
    Frame();
    EXPECT_EQ(EffectMgr::GetBullet(gid), nullptr);
    EXPECT_EQ(targetHits, 1);  // through it, off the wall, back through it: one hit
    // One hit for the target at z 3 and one for the wall at z 6; the second pass through the
    // target adds none.
    EXPECT_EQ(track->hits, 2);
    EXPECT_EQ(b->reflectCount, 1);
    EXPECT_EQ(b->chainCount, 1);
    EXPECT_EQ(track->destroys, 1);  // the trajectory went back with the bullet
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_EQ(b->transform()->parent(), &container->transform());
}

// The target has no predicates, so the hit is taken and neither reflects nor chains. With no hit
// effect to wait for, hitOver is true at once and a single further frame moves the bullet to the
// queue.
TEST_F(Bullets, WithoutAHitEffectAHitPoolsTheBulletWhenItsFlightEnds) {
    Target("target", 2, 1);
    auto track = std::make_shared<StraightTrack>(glm::vec3(0, 0, 1), 30, 50);
    Bullet* b = Fire("fx/plain.asset", track);
    const int32_t gid = b->gid;
    StepUntil([&] { return track->hits == 1; });
    EXPECT_TRUE(b->hitOver());
    Frame();
    EXPECT_EQ(EffectMgr::GetBullet(gid), nullptr);
    EXPECT_EQ(Mgr().FindBulletCache("fx/plain.asset")->queue->size(), 1u);
}

TEST_F(Bullets, AReflectingHitPlaysTheHitEffectWhileTheBulletFliesOn) {
    Target("wall", 2, 1)->onReflect = [](int32_t, Bullet*) { return true; };
    auto track = std::make_shared<StraightTrack>(glm::vec3(0, 0, 1), 30, 30);
    Bullet* b = Fire("fx/hit.asset", track);
    const int32_t gid = b->gid;
    StepUntil([&] { return track->hits == 1; });
    Effect* hit = b->GetHiEffect();
    EXPECT_TRUE(hit->gameObject()->activeInHierarchy());
    // The box is 0.5 deep and centred at z 2, so its near face lies at 2 - 0.25 = 1.75.
    EXPECT_NEAR(hit->transform()->position().z, 1.75f, 1e-3f);  // the wall's face
    // Longer than the 0.5 passed to BulletAsset for this configuration, yet short enough that the
    // track is still flying. The two end conditions are thus seen apart: the bullet stays
    // registered until both hold.
    Seconds(0.6f);  // the hit presentation is over, the flight is not
    EXPECT_TRUE(b->hitOver());
    EXPECT_FALSE(b->IsFlyOver());
    EXPECT_EQ(EffectMgr::GetBullet(gid), b);
    StepUntil([&] { return EffectMgr::GetBullet(gid) == nullptr; });
    EXPECT_TRUE(track->CanRemove());
}

// Runs the same shot twice, against entity ids 1 and 11, and counts the children of the target,
// since a decal is attached to the surface it marks.
TEST_F(Bullets, DecalUnlessTheSurfaceIsOnLayer10) {
    for (int layer : {0, 10}) {
        auto target = Target("t" + std::to_string(layer), 2, 1 + layer, layer);
        auto track = std::make_shared<StraightTrack>(glm::vec3(0, 0, 1), 30, 5);
        Bullet* b = Fire("fx/hit.asset", track);
        StepUntil([&] { return track->hits == 1; });
        const int decals = target->transform()->childCount();
        EXPECT_EQ(decals, layer == 10 ? 0 : 1) << layer;
        if (decals) {
            engine::Transform* decal = target->transform()->GetChild(0);
            EXPECT_TRUE(decal->gameObject()->activeSelf());
            EXPECT_LT(decal->position().z, 1.75f);  // moved off the surface, toward the shooter
            // A Ref reads null once its object is destroyed, so the check after the wait is valid
            // where a raw pointer would dangle.
            engine::Ref<engine::GameObject> copy(decal->gameObject());
            Seconds(5.2f);  // the copy ends by the effect rules and does not stay behind
            EXPECT_EQ(copy.get(), nullptr);
        }
        // Lets the bullet return to the pool first, then removes the target and runs a frame, so
        // that the next layer's box at the same place is the only one in the path.
        StepUntil([&] { return b->gid == 0; });
        engine::Destroy(target->gameObject());
        Frame();
    }
}

// No target stands in the way in any of these shots, so only Bomb or Die can end them during the
// test.
TEST_F(Bullets, BombFormsEndTheHitPresentation) {
    // Bomb() without a hit effect: flight and hit over at once, pooled on the next frame.
    Bullet* plain = Fire("fx/plain.asset", std::make_shared<StraightTrack>(glm::vec3(0, 0, 1), 1, 100));
    int32_t gid = plain->gid;
    plain->Bomb();
    EXPECT_TRUE(plain->IsFlyOver());
    EXPECT_TRUE(plain->hitOver());
    EXPECT_EQ(plain->track(), nullptr);
    Frame();
    EXPECT_EQ(EffectMgr::GetBullet(gid), nullptr);

    // Bomb(pos) with a hit effect: shown there under the bullet, pooled once it finished.
    auto track = std::make_shared<StraightTrack>(glm::vec3(0, 0, 1), 1, 100);
    Bullet* withHit = Fire("fx/hit.asset", track);
    gid = withHit->gid;
    withHit->Bomb(glm::vec3(4, 5, 6));
    Effect* hit = withHit->GetHiEffect();
    EXPECT_EQ(hit->transform()->parent(), withHit->transform());
    EXPECT_NEAR(glm::length(hit->transform()->position() - glm::vec3(4, 5, 6)), 0, 1e-4f);
    EXPECT_FALSE(withHit->hitOver());
    withHit->Die();  // scripts may end the presentation early
    EXPECT_TRUE(withHit->hitOver());

    // Bomb(trans): the hit effect under that transform.
    Bullet* third = Fire("fx/hit.asset", std::make_shared<StraightTrack>(glm::vec3(0, 0, 1), 1, 100));
    auto spot = engine::GameObject::Create("spot");
    third->Bomb(&spot->transform());
    EXPECT_EQ(third->GetHiEffect()->transform()->parent(), &spot->transform());

    // Bomb() with a hit effect: the flight ends now, the bullet waits for the hit effect.
    auto t4 = std::make_shared<StraightTrack>(glm::vec3(0, 0, 1), 1, 100);
    Bullet* fourth = Fire("fx/hit.asset", t4);
    const int32_t gid4 = fourth->gid;
    fourth->Bomb();
    // The track is released inside Bomb itself, before any frame runs, although the bullet stays
    // registered for its hit effect.
    EXPECT_EQ(t4->destroys, 1);
    Frame();
    EXPECT_EQ(EffectMgr::GetBullet(gid4), fourth);
    Seconds(0.6f);
    EXPECT_EQ(EffectMgr::GetBullet(gid4), nullptr);
}

TEST_F(Bullets, DestructiblePredicatesDecideTakeReflectAndChain) {
    struct Case {
        const char* name;
        // An unset hit predicate counts as taken, while an unset reflect or chain predicate counts
        // as no.
        int hit, reflect, chain;  // -1: predicate not set, else its answer
        bool taken, isReflect, isChained;
    };
    const Case cases[] = {
        {"no predicates", -1, -1, -1, true, false, false},
        {"refused", 0, 1, 1, false, false, false},
        {"taken, reflects", 1, 1, 0, true, true, false},
        {"chains", -1, 0, 1, true, false, true},
        {"both", 1, 1, 1, true, true, true},
    };
    auto go = engine::GameObject::Create("d");
    auto* d = go->AddComponent<BulletDestructible>();
    for (const Case& c : cases) {
        // Builds an empty predicate for -1. Otherwise the answer is true only for entity id 9, so
        // a case expecting true also proves that BulletHit passes the id through.
        auto set = [](int answer) -> BulletDestructible::Predicate {
            if (answer < 0) return {};
            return [answer](int32_t eid, Bullet*) { return eid == 9 && answer == 1; };
        };
        d->onHit = set(c.hit);
        d->onReflect = set(c.reflect);
        d->onChain = set(c.chain);
        // Both start true so that an expected false shows BulletHit wrote the flag. In the refused
        // case reflect and chain would answer yes, yet both flags must come back false.
        bool isReflect = true, isChained = true;
        EXPECT_EQ(d->BulletHit(9, nullptr, isReflect, isChained), c.taken) << c.name;
        EXPECT_EQ(isReflect, c.isReflect) << c.name;
        EXPECT_EQ(isChained, c.isChained) << c.name;
    }
}

TEST_F(Bullets, AFailedConfigurationNeverCallsLoadDone) {
    bool called = false;
    EffectMgr::GenerateBullet("fx/text.txt", nullptr, glm::vec3(0), nullptr, 1, [&](Bullet*) { called = true; });
    Frames(10);
    // The second request meets the cache entry left by the first, so failure is checked both
    // during the load and after it.
    EffectMgr::GenerateBullet("fx/text.txt", nullptr, glm::vec3(0), nullptr, 1, [&](Bullet*) { called = true; });
    Frames(2);
    EXPECT_FALSE(called);
    EXPECT_NE(Mgr().FindBulletCache("fx/text.txt"), nullptr);  // keeps failing quietly
}

TEST_F(Bullets, DestroyAllParksEveryLiveBullet) {
    // A null track is accepted: the bullet launches and stays live. Both are live together, so the
    // second cannot reuse the first and the queue ends up with two.
    Bullet* a = Fire("fx/plain.asset", nullptr);
    Bullet* b = Fire("fx/plain.asset", nullptr);
    EffectMgr::DestroyAllBullet();
    EXPECT_EQ(Mgr().liveBulletCount(), 0u);
    EXPECT_EQ(a->gid, 0);
    EXPECT_FALSE(b->gameObject()->activeSelf());
    EXPECT_EQ(Mgr().FindBulletCache("fx/plain.asset")->queue->size(), 2u);
    // The bullet fired first is also the first one reused.
    EXPECT_EQ(Fire("fx/plain.asset", nullptr), a);
}

TEST_F(Bullets, ATriggerOnTheFlyEffectReachesTheTrajectory) {
    auto wall = engine::GameObject::Create("wall");
    wall->transform().SetPosition(glm::vec3(0, 0, 2));
    // The wall has no BulletDestructible and no entry in ids_, so the contact comes from the
    // trigger sphere on the fly effect alone.
    wall->AddComponent<engine::BoxCollider>();
    auto track = std::make_shared<StraightTrack>(glm::vec3(0, 0, 1), 5, 4);
    Bullet* b = Fire("fx/sensing.asset", track);
    ASSERT_NE(b, nullptr);
    // Also stops when the flight ends, so a missed contact fails the check below instead of
    // waiting on.
    StepUntil([&] { return track->triggers > 0 || track->CanRemove(); });
    EXPECT_GE(track->triggers, 1);  // the fly effect passed its contact to the bullet
}

TEST_F(Bullets, IncomingBulletTestSkipsOwnFlownNearAndFar) {
    auto target = engine::GameObject::Create("target");
    target->transform().SetPosition(glm::vec3(0, 0, 10));
    target->AddComponent<engine::SphereCollider>();
    Bullet* b = Fire("fx/plain.asset", nullptr);  // at the origin, facing +z
    auto other = engine::GameObject::Create("other");
    // The bullet is 10 away from the target, inside the limits 20 and 1. The calls below change
    // one argument each: 5 puts it beyond the far limit, 11 inside the near one.
    EXPECT_TRUE(EffectMgr::HasHittedBulletInRange(other.get(), &target->transform(), 20, 1));
    EXPECT_FALSE(EffectMgr::HasHittedBulletInRange(shooter.get(), &target->transform(), 20, 1));  // its own
    EXPECT_FALSE(EffectMgr::HasHittedBulletInRange(other.get(), &target->transform(), 5, 1));    // too far
    EXPECT_FALSE(EffectMgr::HasHittedBulletInRange(other.get(), &target->transform(), 20, 11));  // too near
    b->Bomb();
    // No frame has run since Bomb, so the bullet is not pooled yet; the ended flight alone
    // excludes it.
    EXPECT_FALSE(EffectMgr::HasHittedBulletInRange(other.get(), &target->transform(), 20, 1));   // flight over
}

}  // namespace
