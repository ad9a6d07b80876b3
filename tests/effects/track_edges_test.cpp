// Trajectories at their edges: targets that disappear mid-flight, an arc with
// no horizontal distance, arrivals without a hit, no flight time, and a
// trajectory that ends its own flight from inside its step.
#include <cmath>

#include "effects/tracks/bullet_track_aim_to_point_curve.h"
#include "effects/tracks/bullet_track_aim_to_point_parbola.h"
#include "effects/tracks/bullet_track_fly_to_target.h"
#include "effects/tracks/bullet_track_line_link_to_target.h"
#include "effects/tracks/bullet_track_parbola_no_lock.h"
#include "tracks_fixture.h"

namespace {

using Id = BulletTrackCache::CacheID;

class TrackEdges : public effects_test::TracksTest {
protected:
    // Where the hit effect first shows, if it does before `done`.
    std::optional<glm::vec3> HitWhile(Bullet& b, const std::function<bool()>& done, int maxFrames = 1000) {
        // Filled once, so later movement of the effect does not change the result. The effect is
        // looked at before done is asked, so a hit that appears at the final check still counts.
        // An empty result does not tell whether done came true, which is why callers assert their
        // end condition separately.
        std::optional<glm::vec3> at;
        StepsUntil([&] {
            if (!at && b.GetHiEffect()->gameObject()->activeSelf()) at = b.GetHiEffect()->transform()->position();
            return done();
        }, maxFrames);
        return at;
    }
    // Catches the NaN or infinity that dividing by a zero distance or a zero flight time would put
    // into the position.
    static bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
};

// The target moves once in mid-flight and is then destroyed, so the start destination (0,1,10) and
// the last seen position (3,1,8) differ and the end point tells which of them the shot followed.
TEST_F(TrackEdges, ACurvingShotWhoseTargetIsGoneFliesOnToWhereItWasLastSeen) {
    auto target = engine::GameObject::Create("target");
    target->transform().SetPosition(glm::vec3(0, 1, 10));
    auto shot = Pool().Get<BulletTrackAimToPointCurve>();
    shot->InitWith(1, glm::vec3(0, 1, 10), 1, 5, 6, 30, 20, &target->transform(), 0, 0, 0);
    Bullet* b = Fire(shot, glm::vec3(0, 1, 0));
    const int32_t gid = b->gid;
    for (int i = 0; i < 20; ++i) Step();
    target->transform().SetPosition(glm::vec3(3, 1, 8));
    // One step with the target in its new place lets the shot take note of it. Without this step
    // the last position it knew would still be (0,1,10).
    Step();
    engine::Destroy(target.get());
    target.reset();
    const glm::vec3 last(3, 1, 8);
    glm::vec3 before(0);
    const auto hit = HitWhile(*b, [&] {
        // Overwritten at each check, including the one that finds the bullet pooled, so it ends as
        // the bullet's last position.
        before = b->transform()->position();
        return InPool(*b, gid);
    });
    ASSERT_TRUE(InPool(*b, gid));
    EXPECT_FALSE(hit) << "arriving is no hit";
    EXPECT_EQ(shot->lastTargetPos(), last);
    EXPECT_LT(glm::length(before - last), BulletTrackAimToPointCurve::kArrivalDistance + 1e-3f);
    // The trajectory went back to its pool along with the bullet, so the next Get of the kind
    // returns the same object.
    EXPECT_EQ(Pool().Get(Id::BulletTrackAimToPointCurve), shot);
    EXPECT_TRUE(log.Errors().empty());
}

// Straight above or below its start the arced shot takes |rise| / speed to get there.
TEST_F(TrackEdges, AnArcWithNoHorizontalDistanceFallsStraightToItsDestination) {
    // The vertical speed is (rise + 4.9·t²) / t. For the climb of 2 in 0.5 s that is 2 / 0.5 +
    // 4.9·0.5 = 6.45. The third case has neither distance nor time, so the division must be
    // skipped and both values are 0.
    struct Case {
        glm::vec3 from, dest;
        float flyTime, yVelocity;
    };
    // 4 down at speed 4: 1 s, (−4 + 4.9) / 1 up; 2 up: 0.5 s; already there: dropped from rest.
    for (const Case& c : {Case{{0, 5, 0}, {0, 1, 0}, 1, 0.9f}, Case{{0, 1, 0}, {0, 3, 0}, 0.5f, 4 + 0.5f * 9.8f * 0.5f},
                          Case{{0, 2, 0}, {0, 2, 0}, 0, 0}}) {
        SCOPED_TRACE(c.dest.y);
        auto shot = Pool().Get<BulletTrackAimToPointParbola>();
        shot->InitWith(1, c.dest, 9.8f, 1.5f, 4);
        Bullet* b = Fire(shot, c.from);
        EXPECT_FLOAT_EQ(shot->flyTime(), c.flyTime);
        EXPECT_FLOAT_EQ(shot->yVelocity(), c.yVelocity);
        // 64 frames of 1/64 s make one second, so the flight times 1 and 0.5 fall exactly on
        // frames 64 and 32. The climbing shot is followed beyond its destination too, where it
        // keeps to the same curve: after 1 s it is at 1 + 6.45 - 4.9 = 2.55.
        for (int n = 1; n <= 64; ++n) {
            Step();
            const float t = n * kDt;
            const glm::vec3 p = b->transform()->position();
            ASSERT_TRUE(Finite(p)) << n;
            EXPECT_EQ(p.x, 0);
            EXPECT_EQ(p.z, 0);
            EXPECT_NEAR(p.y, c.from.y + c.yVelocity * t - 4.9f * t * t, 1e-4f) << n;
            // The zero-time case is left out, as it has no later frame of arrival; its fall is
            // covered by the curve check above.
            if (c.flyTime > 0 && std::abs(t - c.flyTime) < 1e-6f) {
                EXPECT_NEAR(p.y, c.dest.y, 1e-4f);
            }
        }
        const int32_t gid = b->gid;
        StepsUntil([&] { return InPool(*b, gid); });
        EXPECT_TRUE(InPool(*b, gid));  // the live time ends it
        EXPECT_EQ(Pool().Get(Id::BulletTrackAimToPointParbola), shot);
    }
}

TEST_F(TrackEdges, AHomingFlightWithoutBombArrivesExactlyAndOnlyCallsBack) {
    auto fly = Pool().Get<BulletTrackFlyToTarget>();
    std::vector<std::pair<int32_t, glm::vec3>> arrivals;
    const glm::vec3 dest(0.3f, 1, 2.7f);
    fly->InitWith(nullptr, dest, 0, 5, 0, [&](int32_t gid, glm::vec3 at) { arrivals.emplace_back(gid, at); });
    // Has to come after InitWith, which turns bombing on again for this kind.
    fly->SetBombOnHit(false);
    Bullet* b = Fire(fly, glm::vec3(0, 1, 0));
    const int32_t gid = b->gid;
    const auto hit = HitWhile(*b, [&] { return fly->CanRemove(); });
    ASSERT_TRUE(fly->CanRemove());
    // Exact equality requires the last step to be shortened to the distance left; a full step
    // would overshoot, and a range of 0 would then not be met.
    EXPECT_EQ(b->transform()->position(), dest);  // a hit range of 0 is met only on the spot
    EXPECT_FALSE(hit);
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0], std::make_pair(gid, dest));
    // No hit presentation: the script ends the bullet.
    b->Die();
    Step();
    EXPECT_TRUE(InPool(*b, gid));
}

TEST_F(TrackEdges, AHomingFlightThatCannotMoveIsReported) {
    auto fly = Pool().Get<BulletTrackFlyToTarget>();
    // The report comes from InitWith itself, so no bullet has to be fired. Zero speed alone is
    // accepted as long as there is acceleration, as the second call shows.
    fly->InitWith(nullptr, glm::vec3(0, 0, 5), 0.1f, 0, 0, nullptr);
    EXPECT_TRUE(log.Contains("[BulletTrackFlyToTarget] InitWith: speed 0 and acceleration 0 never reach the target"));
    log.Clear();
    fly->InitWith(nullptr, glm::vec3(0, 0, 5), 0.1f, 0, 1, nullptr);  // accelerates from rest
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(TrackEdges, TargetsThatAreGoneLeaveTheirLastPosition) {
    auto homingTarget = engine::GameObject::Create("homing");
    auto lineTarget = engine::GameObject::Create("linked");
    homingTarget->transform().SetPosition(glm::vec3(0, 1, 20));
    lineTarget->transform().SetPosition(glm::vec3(5, 1, 5));
    auto fly = Pool().Get<BulletTrackFlyToTarget>();
    // The point passed beside the transform is the origin, far from both places the target takes,
    // so a flight that fell back to it would miss the expected hit position.
    fly->InitWith(&homingTarget->transform(), glm::vec3(0), 0.2f, 6, 0, nullptr);
    auto line = Pool().Get<BulletTrackLineLinkToTarget>();
    int linked = 0;
    line->InitWith(nullptr, glm::vec3(1, 1, 1), &lineTarget->transform(), glm::vec3(0), 0.5f,
                   [&](int32_t) { ++linked; });
    Bullet* homing = Fire(fly, glm::vec3(0, 1, 0));
    Bullet* linking = Fire(line, glm::vec3(1, 1, 1));
    Step();
    homingTarget->transform().SetPosition(glm::vec3(2, 1, 4));
    lineTarget->transform().SetPosition(glm::vec3(6, 1, 6));
    // Both trajectories read the moved targets in this step, before the targets are destroyed. The
    // expected hits are these second positions.
    Step();
    engine::Destroy(homingTarget.get());
    engine::Destroy(lineTarget.get());
    homingTarget.reset();
    lineTarget.reset();
    const auto homingHit = HitWhile(*homing, [&] { return fly->CanRemove(); });
    // The tolerance is far below the hit range of 0.2, so the effect has to sit on the target's
    // last position and not where the bullet came into range.
    EXPECT_LT(glm::length(*homingHit - glm::vec3(2, 1, 4)), 1e-4f);
    // The link's 0.5 s run out during the wait above, since the homing shot needs about 0.7 s for
    // its roughly 4.5 units at speed 6. The effect is therefore already showing when this wait
    // begins, and HitWhile picks it up from there.
    const auto lineHit = HitWhile(*linking, [&] { return line->CanRemove(); });
    ASSERT_TRUE(lineHit);
    EXPECT_LT(glm::length(*lineHit - glm::vec3(6, 1, 6)), 1e-4f);
    EXPECT_EQ(linked, 1);
    EXPECT_EQ(line->targetPos(), glm::vec3(6, 1, 6));
}

TEST_F(TrackEdges, AnArcWithoutFlightTimeLandsOnItsFirstUpdate) {
    auto arc = Pool().Get<BulletTrackParbolaNoLock>();
    arc->InitWith(glm::vec3(4, 0, 0), 9.8f, 0, nullptr);
    Bullet* b = Fire(arc, glm::vec3(0, 1, 0));
    // A flight time of 0 leaves nothing to divide the distance by, so the speed is 0. The bullet
    // then stays at its start while the hit effect appears at the destination.
    EXPECT_EQ(arc->speed(), 0);
    Step();
    EXPECT_TRUE(arc->CanRemove());
    EXPECT_EQ(b->transform()->position(), glm::vec3(0, 1, 0));
    EXPECT_EQ(b->GetHiEffect()->transform()->position(), glm::vec3(4, 0, 0));
}

// Ends the flight from inside its step and is held by nothing but the bullet.
class SelfEndingTrack final : public IBulletTrack {
public:
    bool CanRemove() override { return ended; }
    void Start(Bullet* b, Effect*) override { bullet = b; }
    // Bomb makes the bullet drop its track, which may be the last owner. The write after it is
    // valid just because the caller of Update keeps its own reference for the length of the call.
    void Update(float) override {
        bullet->Bomb();
        ended = true;  // still here after the bullet let go of it
    }
    void Destroy() override {}
    void TriggerEnter(engine::Collider*) override {}
    Bullet* bullet = nullptr;
    bool ended = false;
};

TEST_F(TrackEdges, ATrajectoryMayEndItsFlightFromItsOwnStep) {
    // The temporary shared pointer is gone once Fire returns, so this test keeps no reference that
    // would hide a trajectory destroyed too early.
    Bullet* b = Fire(std::make_shared<SelfEndingTrack>(), glm::vec3(0));
    const int32_t gid = b->gid;
    Step();
    EXPECT_TRUE(b->IsFlyOver());
    EXPECT_EQ(b->track(), nullptr);
    StepsUntil([&] { return InPool(*b, gid); });
    EXPECT_TRUE(InPool(*b, gid));
}

}  // namespace
