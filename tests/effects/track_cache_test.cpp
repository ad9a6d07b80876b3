// The trajectory pool: one last-in first-out stack per kind, made by the first
// Get of the kind; what a new object of each kind starts with; sequences that
// would run themselves.
#include "effects/tracks/bullet_track_aim_to_point.h"
#include "effects/tracks/bullet_track_aim_to_point_curve.h"
#include "effects/tracks/bullet_track_aim_to_point_parbola.h"
#include "effects/tracks/bullet_track_fly_to_target.h"
#include "effects/tracks/bullet_track_keep_tail.h"
#include "effects/tracks/bullet_track_serial_list.h"
#include "tracks_fixture.h"

namespace {

using Id = BulletTrackCache::CacheID;

// The tests count on starting with a pool that has no stacks and an empty log: a KeepTail stack
// left by an earlier test would turn the expected cache miss into a normal Put.
class TrackCache : public effects_test::TracksTest {};

TEST_F(TrackCache, GetMakesEachKindAndNothingOutsideTheKinds) {
    for (int32_t k = 0; k < BulletTrackCache::kKindCount; ++k) {
        auto track = Pool().Get(Id(k));
        ASSERT_NE(track, nullptr) << k;
        EXPECT_EQ(track->cacheId(), k);
        EXPECT_TRUE(Pool().hasStack(Id(k)));
    }
    // The arced shot derives from the straight one, so code that casts to BulletTrackAimToPoint
    // accepts either kind.
    EXPECT_NE(std::dynamic_pointer_cast<BulletTrackAimToPoint>(Pool().Get(Id::BulletTrackAimToPointParbola)), nullptr);
    // Ids on both sides of the valid range yield null and one log entry apiece, which makes the
    // three counted below.
    for (int32_t k : {-1, 9, 42}) EXPECT_EQ(Pool().Get(Id(k)), nullptr) << k;
    EXPECT_EQ(log.Count("[BulletTrackCache] Get: no trajectory kind"), 3);
}

TEST_F(TrackCache, StacksAreLastInFirstOutPerKind) {
    auto a = Pool().Get(Id::BulletTrackAimToPoint);
    auto b = Pool().Get(Id::BulletTrackAimToPoint);
    auto other = Pool().Get(Id::BulletTrackFlyToTarget);
    ASSERT_NE(a, b);
    // a goes in first and b second, so b has to come out first. The FlyToTarget object put in
    // afterwards must not disturb that order, because it belongs to another stack.
    Pool().Put(a, Id::BulletTrackAimToPoint);
    Pool().Put(b, Id::BulletTrackAimToPoint);
    Pool().Put(other, Id::BulletTrackFlyToTarget);
    EXPECT_EQ(Pool().pooledCount(Id::BulletTrackAimToPoint), 2u);
    EXPECT_EQ(Pool().Get(Id::BulletTrackAimToPoint), b);
    EXPECT_EQ(Pool().Get(Id::BulletTrackAimToPoint), a);
    // Both pooled objects are out again, so this Get has to build one. a and b are still held
    // here, so the new object cannot reuse their addresses and the comparisons mean something.
    auto fresh = Pool().Get(Id::BulletTrackAimToPoint);
    EXPECT_NE(fresh, a);
    EXPECT_NE(fresh, b);
    EXPECT_EQ(Pool().Get(Id::BulletTrackFlyToTarget), other);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(TrackCache, PutBeforeAnyGetOfTheKindLogsAMissAndDropsTheObject) {
    // Made directly instead of through Get, because Get would create the stack whose absence is
    // being tested.
    auto tail = std::make_shared<BulletTrackKeepTail>();
    Pool().Put(tail, Id::BulletTrackKeepTail);
    EXPECT_TRUE(log.Contains("bullet track cache miss:BulletTrackKeepTail"));
    EXPECT_FALSE(Pool().hasStack(Id::BulletTrackKeepTail));
    // The local pointer keeps the dropped object alive, so a different address proves that Get
    // built a new one.
    EXPECT_NE(Pool().Get(Id::BulletTrackKeepTail), tail);
    // Destroy is the same Put.
    log.Clear();
    auto fly = std::make_shared<BulletTrackFlyToTarget>();
    fly->Destroy();
    EXPECT_TRUE(log.Contains("bullet track cache miss:BulletTrackFlyToTarget"));
}

TEST_F(TrackCache, ClearDropsThePooledObjectsAndKeepsTheStacks) {
    auto a = Pool().Get(Id::BulletTrackSerialList);
    auto b = Pool().Get(Id::BulletTrackParbolaNoLock);
    a->Destroy();
    b->Destroy();
    // Both objects have been returned by now, so Clear has something to drop on two stacks. The
    // local pointers keep them alive for the identity checks that follow.
    Pool().Clear();
    EXPECT_EQ(Pool().pooledCount(Id::BulletTrackSerialList), 0u);
    EXPECT_EQ(Pool().pooledCount(Id::BulletTrackParbolaNoLock), 0u);
    EXPECT_NE(Pool().Get(Id::BulletTrackSerialList), a);
    // A trajectory still out returns later and is pooled again.
    b->Destroy();
    // The return after Clear was pooled without a miss, which shows that the stack itself outlived
    // Clear.
    EXPECT_EQ(Pool().Get(Id::BulletTrackParbolaNoLock), b);
    EXPECT_TRUE(log.Errors().empty());
}

// One object twice on a stack would fly two bullets on one trajectory; an object
// on another kind's stack would reach scripts as the wrong class.
TEST_F(TrackCache, AnObjectIsPooledOnceAndOnlyOnItsOwnStack) {
    auto a = Pool().Get(Id::BulletTrackAimToPointCurve);
    a->Destroy();
    a->Destroy();
    EXPECT_EQ(log.Count("[BulletTrackCache] Put: this BulletTrackAimToPointCurve is pooled already"), 1);
    EXPECT_EQ(Pool().pooledCount(Id::BulletTrackAimToPointCurve), 1u);
    EXPECT_EQ(Pool().Get(Id::BulletTrackAimToPointCurve), a);
    // The Get before this one emptied the stack. Had the second Destroy pushed a again, this call
    // would hand out the same object while it is in use.
    EXPECT_NE(Pool().Get(Id::BulletTrackAimToPointCurve), a);

    // This Get creates the KeepTail stack, so the Put below is refused for its class and not
    // reported as a cache miss.
    Pool().Get(Id::BulletTrackKeepTail);
    Pool().Put(a, Id::BulletTrackKeepTail);
    EXPECT_TRUE(log.Contains("[BulletTrackCache] Put: a BulletTrackAimToPointCurve is no BulletTrackKeepTail"));
    EXPECT_EQ(Pool().pooledCount(Id::BulletTrackKeepTail), 0u);
}

TEST_F(TrackCache, NewObjectsStartAsTheirKindSays) {
    auto fly = Pool().Get<BulletTrackFlyToTarget>();
    EXPECT_TRUE(fly->bombOnHit());
    EXPECT_TRUE(Pool().Get<BulletTrackAimToPoint>()->bombOnHit());
    EXPECT_TRUE(Pool().Get<BulletTrackAimToPointParbola>()->bombOnHit());
    auto list = Pool().Get<BulletTrackSerialList>();
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(list->CanRemove());  // not started
    // InitWith turns it on for the homing flight, off for the straight shot.
    fly->SetBombOnHit(false);
    fly->InitWith(nullptr, glm::vec3(1), 0, 1, 0, nullptr);
    EXPECT_TRUE(fly->bombOnHit());
    auto aim = Pool().Get<BulletTrackAimToPoint>();
    aim->InitWith(1, glm::vec3(1), 1, 1, 0);
    EXPECT_FALSE(aim->bombOnHit());
}

// Of the four AddTrack calls just outer taking inner succeeds. The null is logged as no track;
// adding outer to itself and adding outer to inner both count as a list running itself, since the
// second would close a loop through the nesting.
TEST_F(TrackCache, ASequenceRefusesNothingAndItself) {
    auto outer = Pool().Get<BulletTrackSerialList>();
    auto inner = Pool().Get<BulletTrackSerialList>();
    outer->InitWith(nullptr);
    inner->InitWith(nullptr);
    outer->AddTrack(nullptr);
    outer->AddTrack(outer);
    outer->AddTrack(inner);
    inner->AddTrack(outer);  // outer already runs inner
    EXPECT_EQ(outer->count(), 1);
    EXPECT_EQ(inner->count(), 0);
    EXPECT_EQ(log.Count("[BulletTrackSerialList] AddTrack: no track"), 1);
    EXPECT_EQ(log.Count("[BulletTrackSerialList] AddTrack: a list cannot run itself"), 2);
}

TEST_F(TrackCache, DestroyingASequenceReturnsItsEntriesToTheirPools) {
    auto list = Pool().Get<BulletTrackSerialList>();
    auto aim = Pool().Get(Id::BulletTrackAimToPoint);
    auto tail = Pool().Get(Id::BulletTrackKeepTail);
    list->InitWith(nullptr);
    list->AddTrack(aim);
    list->AddTrack(tail);
    // Destroying the list hands back its entries as well as itself, so a script that added them
    // must not destroy them separately: the second return would be logged as pooled already.
    list->Destroy();
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(Pool().Get(Id::BulletTrackAimToPoint), aim);
    EXPECT_EQ(Pool().Get(Id::BulletTrackKeepTail), tail);
    EXPECT_EQ(Pool().Get(Id::BulletTrackSerialList), list);
}

// The weights are (1-t)², 2t(1-t) and t². At t = 0.25 they are 0.5625, 0.375 and 0.0625, so x =
// 0.375·2 + 0.0625·4 = 1, y = 0.375·4 = 1.5 and z = 0.0625·2 = 0.125. The values -3 and 7 clamp to
// the end points.
TEST_F(TrackCache, CurvePointIsTheQuadraticBezierWithTClamped) {
    const glm::vec3 p0(0, 0, 0), p1(2, 4, 0), p2(4, 0, 2);
    struct Case {
        float t;
        glm::vec3 want;
    };
    for (const Case& c : {Case{0, p0}, Case{1, p2}, Case{0.5f, glm::vec3(2, 2, 0.5f)}, Case{-3, p0}, Case{7, p2},
                          Case{0.25f, glm::vec3(1, 1.5f, 0.125f)}}) {
        const glm::vec3 got = BulletTrackAimToPointCurve::GetCurvePoint(p0, p1, p2, c.t);
        EXPECT_LT(glm::length(got - c.want), 1e-5f) << c.t;
    }
}

}  // namespace
