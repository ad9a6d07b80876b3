// What stops a straight shot and what it flies through: tags, loose bodies,
// BulletDestructible answers (take, refuse, reflect, chain) and trigger contacts.
#include <string>

#include "effects/tracks/bullet_track_aim_to_point.h"
#include "engine/physics/rigidbody.h"
#include "tracks_fixture.h"

namespace {

using Id = BulletTrackCache::CacheID;
const glm::vec3 kStart(0, 1, 0);
// Faces off the 1/8 grid the shot steps on: a cast that starts exactly on a face passes it.
const glm::vec3 kBox(0, 1, 5.1f);
const glm::vec3 kBoxSize(2, 2, 0.5f);
constexpr float kFront = 4.85f, kBack = 5.35f;

enum class Answer { None, Takes, Refuses, Reflects, Chains };

struct HitCase {
    const char* name;
    const char* tag;
    bool body;
    Answer answer;
    bool ends;   // the flight stops at the box
    bool shows;  // the hit effect plays
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class TrackHits : public effects_test::TracksTest, public ::testing::WithParamInterface<HitCase> {
protected:
    // A straight shot along +z for 1.5 s at 8 units a second.
    std::shared_ptr<BulletTrackAimToPoint> Shot() {
        auto shot = Pool().Get<BulletTrackAimToPoint>();
        shot->InitWith(1, glm::vec3(0, 1, 10), 1.5f, 8, 0);
        return shot;
    }
    // Frames until the bullet is back in its pool; whether the hit effect showed meanwhile.
    bool FlyOut(Bullet& b) {
        const int32_t gid = b.gid;
        bool shown = false;
        StepsUntil([&] {
            shown = shown || b.GetHiEffect()->gameObject()->activeSelf();
            return InPool(b, gid);
        });
        EXPECT_TRUE(InPool(b, gid));
        return shown;
    }
};

TEST_P(TrackHits, StopsOrFliesOn) {
    const HitCase& c = GetParam();
    engine::GameObject* box = Box("box", kBox, kBoxSize, c.tag, c.answer != Answer::None);
    engine::Rigidbody* body = nullptr;
    if (c.body) {
        body = box->AddComponent<engine::Rigidbody>();
        body->SetUseGravity(false);
    }
    int asked = 0;
    if (auto* d = box->GetComponent<BulletDestructible>()) {
        d->onHit = [&, c](int32_t eid, Bullet*) {
            ++asked;
            EXPECT_EQ(eid, 1);  // the shooter's entity
            return c.answer != Answer::Refuses;
        };
        d->onReflect = [c](int32_t, Bullet*) { return c.answer == Answer::Reflects; };
        d->onChain = [c](int32_t, Bullet*) { return c.answer == Answer::Chains; };
    }
    Bullet* b = Fire(Shot(), kStart);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(FlyOut(*b), c.shows);
    const glm::vec3 end = b->transform()->position();
    if (c.ends) {
        EXPECT_GT(end.z, kFront - 0.25f);
        EXPECT_LT(end.z, kBack);
    } else if (c.answer == Answer::Reflects) {
        EXPECT_LT(end.z, kFront);
        EXPECT_LT(b->transform()->forward().z, -0.999f);  // mirrored about the face's normal
    } else {
        EXPECT_GT(end.z, kBack);
    }
    EXPECT_EQ(b->reflectCount, c.answer == Answer::Reflects ? 1 : 0);
    EXPECT_EQ(b->chainCount, c.answer == Answer::Chains ? 1 : 0);
    if (c.answer != Answer::None) {
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(b->GetBulletHitNormal(), glm::vec3(0, 0, -1));
    }
    // A loose body is pushed away from the shooter.
    if (body) {
        EXPECT_EQ(body->velocity().z > 0.01f, std::string(c.tag) == "RemoveAble");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rule, TrackHits,
    ::testing::Values(HitCase{"Untagged", "Untagged", false, Answer::None, false, false},
                      HitCase{"DecalAble", "DecalAble", false, Answer::None, true, true},
                      HitCase{"RemoveAbleLooseBody", "RemoveAble", true, Answer::None, true, true},
                      HitCase{"RemoveAbleWithoutBody", "RemoveAble", false, Answer::None, false, false},
                      HitCase{"UntaggedBody", "Untagged", true, Answer::None, false, false},
                      HitCase{"DestructibleTakes", "Untagged", false, Answer::Takes, true, true},
                      HitCase{"DestructibleRefuses", "Untagged", false, Answer::Refuses, false, false},
                      HitCase{"Reflects", "Untagged", false, Answer::Reflects, false, true},
                      HitCase{"Chains", "Untagged", false, Answer::Chains, false, true}),
    [](const ::testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

class TrackTriggers : public TrackHits {
protected:
    // A trigger on the fly effect; the box on layer 13, which line casts pass by.
    Bullet* FireSensing() {
        Bullet* b = Fire(Shot(), kStart);
        auto* sensor = b->GetFlyEffect()->gameObject()->AddComponent<engine::SphereCollider>();
        sensor->SetRadius(0.3f);
        sensor->SetIsTrigger(true);
        return b;
    }
};

TEST_F(TrackTriggers, AContactIsDecidedByBulletDestructibleAndShownWhereTheContactIs) {
    engine::GameObject* box = Box("box", kBox, kBoxSize, "Untagged", true);
    box->SetLayer(13);
    int asked = 0;
    box->GetComponent<BulletDestructible>()->onHit = [&](int32_t, Bullet*) { return ++asked, true; };
    Bullet* b = FireSensing();
    const int32_t gid = b->gid;
    StepsUntil([&] { return b->GetHiEffect()->gameObject()->activeSelf(); }, 200);
    EXPECT_EQ(asked, 1);
    // The contact's own point and collider, not the (empty) last line cast.
    EXPECT_EQ(b->GetHiEffect()->transform()->position(), kBox);
    EXPECT_EQ(b->GetBulletHitNormal(), box->transform().forward());
    EXPECT_LT(b->transform()->position().z, kBack);
    StepsUntil([&] { return InPool(*b, gid); }, 200);
    EXPECT_TRUE(InPool(*b, gid));
    EXPECT_EQ(box->transform().childCount(), 1) << "a decal on the box";
}

TEST_F(TrackTriggers, ATaggedSurfaceAloneDoesNotStopAContact) {
    engine::GameObject* box = Box("box", kBox, kBoxSize, "DecalAble");
    box->SetLayer(13);
    Bullet* b = FireSensing();
    EXPECT_FALSE(FlyOut(*b));
    EXPECT_GT(b->transform()->position().z, kBack);
}

}  // namespace
