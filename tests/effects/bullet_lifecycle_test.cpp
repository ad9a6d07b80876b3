// A bullet's life around what scripts may do to it: a refused set-up, a hit
// effect lost with its target, a final hit after a ricochet, the decal's sound.
#include "effects/bullet_destructible.h"
#include "effects/tracks/bullet_track_cache.h"
#include "effects/tracks/bullet_track_line_link_to_target.h"
#include "effects_fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "support/test_env.h"
#include "test_track.h"

namespace {

using effects_test::StraightTrack;

// The clip path has to match the tone file that SetUp adds, since the sound is looked up by that
// name. The config has a 0.3 s hit effect, a decal and a sound, but no fire or fly effect.
std::string SoundingHit() {
    return R"({"class": "BulletConfig", "fields": {"hitEffectPrefab": {"name": "hit", "components": [)" +
           effects_test::Burst(0.3f) + R"(]}, "hitDecalPrefab": {"name": "decal"},
        "hitAudio": {"name": "impact", "clip": "fx/tone.wav"}}})";
}

// Fixture with a shooter, two bullet configurations and a map from wall objects to entity ids. The
// trajectories reach that map through a static pointer, so it must be set and cleared around each
// test.
class BulletLife : public effects_test::EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AddConfigs({{"fx/hit.asset", effects_test::BulletAsset(true, 0.3f)},
                    {"fx/tone.wav", testing_support::SquareWaveWav(0.2f)},
                    {"fx/sounding.asset", SoundingHit()}});
        StraightTrack::entityIds = &ids_;
        shooter = engine::GameObject::Create("shooter");
    }
    void TearDown() override {
        // The static pointer is cleared here because ids_ dies with the fixture and the pointer
        // would be left dangling.
        StraightTrack::entityIds = nullptr;
        BulletTrackCache::Instance().Clear();
        EffectsTest::TearDown();
    }
    // Launches from the origin and steps frames until the callback delivers the bullet, as a first
    // request has to load its configuration. The lambda writes to a local by reference, so the
    // answer must come before this returns. Null means that no bullet came.
    Bullet* Fire(const std::string& path, std::shared_ptr<IBulletTrack> track) {
        Bullet* got = nullptr;
        EffectMgr::GenerateBullet(path, &shooter->transform(), glm::vec3(0), std::move(track), 1,
                                  [&](Bullet* b) { got = b; });
        StepUntil([&] { return got != nullptr; });
        return got;
    }
    // The object outlives the local handle, as callers go on using the returned component. The id
    // is stored under the raw pointer, so a track can find it from the object it hits.
    BulletDestructible* Wall(float z) {
        auto go = engine::GameObject::Create("wall");
        go->transform().SetPosition(glm::vec3(0, 0, z));
        go->AddComponent<engine::BoxCollider>()->SetSize(glm::vec3(2, 2, 0.5f));
        ids_[go.get()] = 9;
        return go->AddComponent<BulletDestructible>();
    }
    // Gives 0 for an unknown path as well as for a cache without a queue, so a zero does not tell
    // these apart.
    size_t Parked(const std::string& path) const {
        auto* cache = Mgr().FindBulletCache(path);
        return cache && cache->queue ? cache->queue->size() : 0;
    }

    std::unordered_map<const engine::GameObject*, int32_t> ids_;
    std::shared_ptr<engine::GameObject> shooter;
};

TEST_F(BulletLife, ANullConfigurationIsRefusedAndTheBulletKeepsWorking) {
    Bullet* b = Fire("fx/hit.asset", std::make_shared<StraightTrack>(glm::vec3(0, 0, 1), 1, 100));
    ASSERT_NE(b, nullptr);
    const auto config = b->config();
    {
        // The capture spans just the refused call, so errors logged before or after it cannot
        // change the count of one.
        testing_support::LogCapture log;
        b->InitWithCfg(nullptr);
        EXPECT_EQ(log.Errors().size(), 1u);
    }
    EXPECT_EQ(b->config(), config);
    b->Bomb();
    // A gid of 0 marks a bullet that has gone back to its pool; the wait covers its 0.3 s hit
    // effect.
    StepUntil([&] { return b->gid == 0; });
    EXPECT_EQ(Parked("fx/hit.asset"), 1u);
    Bullet* again = Fire("fx/hit.asset", std::make_shared<StraightTrack>(glm::vec3(0, 0, 1), 1, 100));
    EXPECT_EQ(again, b);  // relaunched from the pool
    again->Bomb();
    StepUntil([&] { return again->gid == 0; });
}

// The line's callback is where scripts kill the target the hit effect was placed under.
TEST_F(BulletLife, ALineBulletWhoseCallbackEndsItsTargetReturnsToItsPool) {
    struct Case {
        const char* name;
        bool destroy;  // else deactivate
    };
    for (const Case c : {Case{"destroyed", true}, Case{"deactivated", false}}) {
        SCOPED_TRACE(c.name);
        auto target = engine::GameObject::Create("target");
        target->transform().SetPosition(glm::vec3(0, 0, 4));
        auto line = BulletTrackCache::Instance().Get<BulletTrackLineLinkToTarget>();
        line->InitWith(nullptr, glm::vec3(0), &target->transform(), glm::vec3(0), 0.05f, [&](int32_t) {
            if (c.destroy) engine::Destroy(target.get());
            else
                target->SetActive(false);
        });
        Bullet* b = Fire("fx/hit.asset", line);
        ASSERT_NE(b, nullptr);
        // Counted while the bullet is out, so the check below needs a growth of one and not a
        // fixed total.
        const size_t parked = Parked("fx/hit.asset");
        // Long enough for the callback to run and for a 0.3 s hit effect to end, had it survived.
        Seconds(1.0f);
        EXPECT_EQ(b->gid, 0);
        EXPECT_EQ(Parked("fx/hit.asset"), parked + 1);
        // The next bullet from the pool shows its hit again.
        Bullet* next = Fire("fx/hit.asset", std::make_shared<StraightTrack>(glm::vec3(0, 0, 1), 1, 100));
        ASSERT_NE(next->GetHiEffect(), nullptr);
        next->Bomb();
        EXPECT_TRUE(next->GetHiEffect()->gameObject()->activeInHierarchy());
        StepUntil([&] { return next->gid == 0; });
        // Drops the handle and runs a frame, so that nothing of this target is left when the
        // second case creates its own.
        target.reset();
        Frame();
    }
}

TEST_F(BulletLife, TheFinalHitAfterARicochetShowsItsHitEffect) {
    // Answering true makes the wall turn the bullet away, so the first hit does not end its
    // flight.
    Wall(2)->onReflect = [](int32_t, Bullet*) { return true; };
    auto track = std::make_shared<StraightTrack>(glm::vec3(0, 0, 1), 2, 30);
    Bullet* b = Fire("fx/hit.asset", track);
    StepUntil([&] { return track->hits == 1; });
    Seconds(0.5f);  // the ricochet's hit effect has finished
    ASSERT_TRUE(b->hitOver());
    ASSERT_EQ(b->gid != 0, true);
    b->Bomb();
    Effect* hit = b->GetHiEffect();
    EXPECT_TRUE(hit->gameObject()->activeInHierarchy());
    // Bomb has to start the effect afresh: hitOver was true from the ricochet and must go back to
    // false, or the bullet would end at once.
    EXPECT_FALSE(b->hitOver());
    Frame();
    EXPECT_NE(b->gid, 0);  // waits for the final hit effect
    EXPECT_TRUE(hit->gameObject()->activeInHierarchy());
    StepUntil([&] { return b->gid == 0; });
}

TEST_F(BulletLife, ADecalCopyLeavesTheHitSoundToTheHitEffect) {
    BulletDestructible* wall = Wall(2);
    auto track = std::make_shared<StraightTrack>(glm::vec3(0, 0, 1), 30, 5);
    Bullet* b = Fire("fx/sounding.asset", track);
    StepUntil([&] { return track->hits == 1; });
    // One frame lets the decal and sound appear. The 0.2 s clip is still playing after it.
    Frame();
    ASSERT_EQ(wall->transform()->childCount(), 1);  // the decal
    // Adds 1 for each playing source on the root or below it.
    auto playing = [](engine::GameObject* root) {
        int n = 0;
        for (auto* source : root->GetComponentsInChildren<engine::AudioSource>(true)) n += source->isPlaying();
        return n;
    };
    EXPECT_EQ(playing(b->GetHiEffect()->gameObject()), 1);
    EXPECT_EQ(playing(wall->gameObject()), 0);  // no second hit sound from the decal
}

// Ending a bullet is a use of its cache: a pool in use is not trimmed as idle.
TEST_F(BulletLife, EndingABulletKeepsItsCacheFromBeingIdle) {
    Mgr()._bulletQueueTimeThreshold = 2;
    // With a limit of 1, a trim would cut the three parked bullets to one, which the last check
    // would show.
    Mgr()._maxBullectQueueCount = 1;
    std::vector<Bullet*> flying;
    for (int i = 0; i < 3; ++i)
        flying.push_back(Fire("fx/hit.asset", std::make_shared<StraightTrack>(glm::vec3(0, 0, 1), 1, 100)));
    Seconds(1.5f);
    for (Bullet* b : flying) b->Bomb();
    StepUntil([&] { return Parked("fx/hit.asset") == 3; });
    Seconds(0.8f);  // 2.6 s after the spawns, under 1 s after the ends
    // A request for a new path adds a cache, and that is the moment when idle pools are trimmed.
    Fire("fx/sounding.asset", std::make_shared<StraightTrack>(glm::vec3(0, 0, 1), 1, 100));
    EXPECT_EQ(Parked("fx/hit.asset"), 3u);
}

TEST_F(BulletLife, ADestroyedBulletTakesItsEffectsWithIt) {
    auto spot = engine::GameObject::Create("spot");
    Bullet* b = Fire("fx/hit.asset", std::make_shared<StraightTrack>(glm::vec3(0, 0, 1), 1, 100));
    b->Bomb(&spot->transform());  // the hit effect under another object
    // These references turn null when their object is destroyed, so they can be tested afterwards
    // where raw pointers could not.
    std::vector<engine::Ref<engine::GameObject>> effects;
    for (Effect* e : {b->GetFireEffect(), b->GetFlyEffect(), b->GetHiEffect(), b->GetHitDecal()})
        if (e) effects.emplace_back(e->gameObject());
    // Without this count, a missing effect would be skipped and the loop below would prove less
    // than it seems to.
    ASSERT_EQ(effects.size(), 4u);
    engine::Destroy(b->gameObject());
    // Destruction is completed by the frame, so the references are checked after it.
    Frame();
    for (auto& go : effects) EXPECT_EQ(go.get(), nullptr);
}

}  // namespace
