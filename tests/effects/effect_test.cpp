// One effect's life: particles and sound decide when a one-shot ends, a pooled
// effect restarts, sorting and unscaled time reach its particle systems.
#include "effects_fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/fx/particle_system.h"
#include "support/test_env.h"

namespace {

// Gives effects real particles and a sound to see what ends them. The puff effect has a burst of
// 0.3 s, a renderer, sorting order 5 and unscaled time; the loud one pairs the same burst with a
// sound of 0.8 s, so its two parts finish at different moments. The tests step game time to either
// side of such a moment and read gid, which is 0 once the effect has ended.
class EffectLife : public effects_test::EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        const std::string burst = effects_test::Burst(0.3f);
        AddConfigs({
            {"fx/tone.wav", testing_support::SquareWaveWav(0.8f)},
            {"fx/puff.asset", R"({"class": "EffectConfig", "fields": {"prefab": {"name": "puff", "components": [)" + burst +
                                  R"(, {"type": "ParticleSystemRenderer"}]}, "sortingOrder": 5, "unscaleTime": true}})"},
            {"fx/loud.asset", R"({"class": "EffectConfig", "fields": {"prefab": {"name": "loud", "components": [)" + burst +
                                  R"(]}, "audio": {"name": "boom", "clip": "fx/tone.wav", "volume": 1}}})"},
        });
    }
};

TEST_F(EffectLife, OneShotEndsWhenItsParticlesStop) {
    // A time of 0 makes a one-shot, which ends with its particles: still live at 0.2 s, ended by
    // 0.5 s, as the burst lasts 0.3 s.
    Effect* e = Spawn("fx/puff.asset", 0);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isOneShot);
    Seconds(0.2f);
    EXPECT_GT(e->gid, 0);
    Seconds(0.3f);
    EXPECT_EQ(e->gid, 0);
}

TEST_F(EffectLife, OneShotWaitsForItsSoundAndTheLevelOfItsCategory) {
    AudioMgr::SetVolumeLevel(1, 0.4f);
    Effect* e = Spawn("fx/loud.asset", 0);
    ASSERT_NE(e, nullptr);
    Frame();
    auto* source = e->GetComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isPlaying());
    // The configured volume is 1, so the level of 0.4 set for category 1 comes through unchanged.
    EXPECT_FLOAT_EQ(source->volume(), 0.4f);
    EXPECT_FALSE(source->playOnAwake);
    Seconds(0.5f);  // particles done, sound not
    EXPECT_GT(e->gid, 0);
    // About 1 s has passed now, beyond the 0.8 s of the sound.
    Seconds(0.5f);
    EXPECT_EQ(e->gid, 0);
}

TEST_F(EffectLife, PooledEffectRestartsItsTimerAndSound) {
    Effect* e = Spawn("fx/loud.asset", 2);
    Frame();
    Mgr().DestroyEffect(e, false);
    auto* source = e->GetComponent<engine::AudioSource>();
    EXPECT_FALSE(source->isPlaying());
    // Parked for longer than the 0.5 s it gets next, so a timer that ran on from the first use
    // would end it at once.
    Seconds(1);
    EXPECT_EQ(Spawn("fx/loud.asset", 0.5f), e);
    Frame();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_LT(source->time(), 0.1f);
    Seconds(0.4f);
    EXPECT_GT(e->gid, 0);  // the timer started again at reuse
    Seconds(0.2f);
    EXPECT_EQ(e->gid, 0);
}

TEST_F(EffectLife, MutedEffectsStaySilent) {
    AudioMgr::Mute(true);
    Effect* e = Spawn("fx/loud.asset", 2);
    Frame();
    auto* source = e->GetComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    // Muting leaves the audio source in place; it just does not play.
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(EffectLife, SortingAndUnscaledTimeReachTheParticles) {
    Effect* e = Spawn("fx/puff.asset", -1);
    Frame();
    auto* ps = e->GetComponent<engine::ParticleSystem>();
    EXPECT_TRUE(ps->main.useUnscaledTime);
    e->SetSortOrder("Front", 3);
    EXPECT_EQ(ps->renderer()->sortingLayerName(), "Front");
    EXPECT_EQ(ps->renderer()->sortingOrder(), 8);  // 3 + the configuration's 5
    EXPECT_EQ(e->baseSortingOrder(), 3);
    e->Stop();
    // No frame runs in between, so Stop must remove the living particles at once.
    EXPECT_FALSE(ps->IsAlive(true));
    e->SetScale(2);
    EXPECT_EQ(e->transform()->localScale(), glm::vec3(2));
}

TEST_F(EffectLife, FinishedCallbackRunsBeforeTheEffectGoesBack) {
    Effect* e = Spawn("fx/puff.asset", 0.1f);
    int finished = 0;
    e->eventCallBack = [&](Effect* self, Effect::EffectEventType type) {
        EXPECT_EQ(self, e);
        EXPECT_EQ(type, Effect::EffectEventType::FINISHED);
        // The id is still valid inside the callback and becomes 0 only afterwards.
        EXPECT_GT(self->gid, 0);
        ++finished;
    };
    Seconds(0.3f);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(e->gid, 0);
}

}  // namespace
