// Particle timing: start delay, duration, lifetime, looping, stop and clear,
// pause, scaled and unscaled time, children as sub-emitters, reuse on activation.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_fixture.h"
#include "engine/fx/particle_system.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace {

using engine::GameObject;
using engine::ParticleSystem;
using engine::ParticleSystemStopBehavior;

// Builds systems with known timings, so that tests can work out by hand when each particle is born
// and dies.
class Particles : public engine_test::EngineTest {
protected:
    // duration 1 s, delay 0.5 s, lifetime 0.3 s, 10 per second, once.
    ParticleSystem* Make(const std::string& name = "fx", engine::Transform* parent = nullptr) {
        auto go = GameObject::Create(name, parent);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->main.duration = 1.0f;
        ps->main.loop = false;
        ps->main.startDelay = 0.5f;
        ps->main.startLifetime = 0.3f;
        ps->emission.rateOverTime = 10.0f;
        ps->main.playOnAwake = false;
        // By the time playOnAwake is set to false the system has already started, so it is stopped
        // and cleared here. Tests therefore begin with a system that is not alive.
        ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);  // it played when added
        return ps;
    }
    // Seconds until the system is no longer alive, in frames of `dt`.
    static float AliveFor(ParticleSystem* ps, float dt) {
        // Counts whole frames, so the result can be up to one dt past the real end. A dead system
        // gives 0, and the limit of 100 s ends the loop for a system that never dies.
        float t = 0;
        while (ps->IsAlive() && t < 100) {
            engine::Engine::Step(dt);
            t += dt;
        }
        return t;
    }
};

// Born at 0, 0.1 ... 0.9 s of the cycle: the last dies 0.5 + 0.9 + 0.3 = 1.7 s after Play.
TEST_F(Particles, OneCycleEndsWhenItsLastParticleDies) {
    auto* ps = Make();
    EXPECT_FALSE(ps->IsAlive());
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    engine::Engine::Step(0.4f);
    EXPECT_EQ(ps->particleCount(), 0);  // still in the delay
    EXPECT_TRUE(ps->IsAlive());
    engine::Engine::Step(0.2f);  // 0.1 s of emission: the one born at 0
    EXPECT_EQ(ps->particleCount(), 1);
    EXPECT_TRUE(ps->isEmitting());
    for (int i = 0; i < 9; ++i) engine::Engine::Step(0.1f);  // to 1.5 s: emission over
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->IsAlive());  // the last particles live on: born at 0.8 and 0.9
    // At 1.5 s the cycle is at 1.0 s. The particle born at 0.7 has just reached its 0.3 s
    // lifetime, which leaves two.
    EXPECT_EQ(ps->particleCount(), 2);
    // The cycle is now at 1.15 s: the particle born at 0.8 died at 1.1, and the one born at 0.9
    // lives until 1.2.
    engine::Engine::Step(0.15f);  // 1.65 s
    EXPECT_TRUE(ps->IsAlive());
    engine::Engine::Step(0.1f);
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(Particles, TheEndDoesNotDependOnTheFrameLength) {
    for (float dt : {0.01f, 0.0333f, 0.1f}) {
        // Each frame length starts from a fresh engine, so no system from the previous pass is
        // left running.
        engine::Engine::Reset();
        auto* ps = Make();
        ps->Play();
        // The tolerance is one frame, because the end is only noticed on a frame boundary, plus a
        // little for float rounding.
        EXPECT_NEAR(AliveFor(ps, dt), 1.7f, dt + 1e-3f) << dt;
    }
}

TEST_F(Particles, LoopingLivesUntilStoppedAndStopKeepsOrClearsParticles) {
    auto* ps = Make();
    ps->main.loop = true;
    ps->main.startDelay = 0;
    ps->Play();
    // Fifty steps are 5 s, five times the duration, so a system that did not loop would be long
    // dead.
    for (int i = 0; i < 50; ++i) engine::Engine::Step(0.1f);
    EXPECT_TRUE(ps->IsAlive());
    EXPECT_GT(ps->particleCount(), 0);
    ps->Stop();  // stops emitting; particles fade out
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->IsAlive());
    // Of the 0.3 s lifetime 0.2 s remain for the youngest particle. The tolerance is one frame of
    // 0.05 s and 1 ms for rounding.
    EXPECT_NEAR(AliveFor(ps, 0.05f), 0.2f, 0.051f);  // the youngest is 0.1 s old
    ps->Play();
    engine::Engine::Step(0.5f);
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, BurstsPauseClearAndEmit) {
    auto* ps = Make();
    ps->main.startDelay = 0;
    ps->main.startLifetime = 2.0f;
    ps->emission.rateOverTime = 0;
    // Each burst is a time in the cycle and a count. With the rate at 0, bursts are the only
    // automatic source, so the counts below are exact.
    ps->emission.bursts = {{0.0f, 5}, {0.5f, 3}};
    ps->Play();
    engine::Engine::Step(0.1f);
    EXPECT_EQ(ps->particleCount(), 5);
    ps->Pause();
    // A whole second passes while paused. If the clock ran on, the burst at 0.5 s would fire and
    // the count would be 8.
    engine::Engine::Step(1.0f);
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_TRUE(ps->isPaused());
    ps->Play();  // resumes
    // The clock goes on from 0.1 to 0.6 s and passes the second burst: 5 + 3 = 8. The 2 s lifetime
    // keeps the first five alive.
    engine::Engine::Step(0.5f);
    EXPECT_EQ(ps->particleCount(), 8);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Emit(4);
    EXPECT_EQ(ps->particleCount(), 4);
    ps->main.maxParticles = 6;
    // Four more would make 8, but maxParticles cuts the total to 6.
    ps->Emit(4);
    EXPECT_EQ(ps->particleCount(), 6);
}

// However large the rate or the step, a frame costs at most what the system can hold.
TEST_F(Particles, HugeRatesAndStepsFillTheSystemWithoutRunningEveryParticle) {
    struct Case {
        float rate;
        bool loop;
        float step;
        int32_t expected;
    };
    // The last: births at 0.71 ... 0.99 of the cycle are alive 1e7 s on (lifetime 0.3 s).
    for (const Case& c : {Case{1e12f, false, 0.1f, 1000}, Case{3e38f, true, 0.1f, 1000}, Case{1e9f, true, 1e7f, 1000},
                          Case{100.0f, true, 1e7f, 29}}) {
        SCOPED_TRACE(c.rate);
        auto* ps = Make();
        ps->main.startDelay = 0;
        ps->main.loop = c.loop;
        ps->emission.rateOverTime = c.rate;
        ps->Play();
        ps->Simulate(c.step);
        EXPECT_EQ(ps->particleCount(), c.expected);
        engine::Engine::Step(0.02f);
        EXPECT_LE(ps->particleCount(), 1000);
        engine::Destroy(ps->gameObject());
    }
}

TEST_F(Particles, ARateThatIsNotAFiniteNumberIsRefused) {
    std::vector<std::string> errors;
    auto previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    auto prefab = engine::Prefab::Parse(
        R"({"name": "fx", "components": [{"type": "ParticleSystem", "fields": {"rateOverTime": 1e40}}]})", "fx",
        "test");
    ASSERT_TRUE(prefab);
    auto go = prefab->Instantiate(nullptr);
    auto* ps = go->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->emission.rateOverTime, 10.0f);
    EXPECT_EQ(errors.size(), 1u);
    ps->emission.SetRateOverTime(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(ps->emission.rateOverTime, 10.0f);
    EXPECT_EQ(errors.size(), 2u);
    engine::Log::SetSink(previous);
    engine::Engine::Step(0.02f);
}

TEST_F(Particles, ScaledOrUnscaledTime) {
    auto* scaled = Make("scaled");
    auto* unscaled = Make("unscaled");
    unscaled->main.useUnscaledTime = true;
    scaled->Play();
    unscaled->Play();
    engine::Time::SetTimeScale(0.0f);
    // Two seconds of real frames are more than the 1.7 s a cycle needs. The scaled system stays in
    // its start delay, which still counts as alive.
    for (int i = 0; i < 20; ++i) engine::Engine::Step(0.1f);
    EXPECT_TRUE(scaled->IsAlive());
    EXPECT_FALSE(unscaled->IsAlive());
}

TEST_F(Particles, ChildrenFollowPlayStopAndAliveTests) {
    auto* root = Make("root");
    auto* child = Make("child", root->transform());
    child->main.duration = 3.0f;  // outlasts the parent
    auto* grandChild = Make("grand", child->transform());
    // The list covers all levels below the root, not just direct children, and puts a parent
    // before its own child.
    EXPECT_EQ(root->subEmitters(), (std::vector<ParticleSystem*>{child, grandChild}));
    root->Play();
    EXPECT_TRUE(child->isPlaying());
    EXPECT_TRUE(grandChild->isPlaying());
    for (int i = 0; i < 20; ++i) engine::Engine::Step(0.1f);  // 2 s: the root is done
    // The argument says whether children count. The root ended at 1.7 s, while the child emits for
    // 3 s after its delay and keeps the wider check true.
    EXPECT_FALSE(root->IsAlive(false));
    EXPECT_TRUE(root->IsAlive(true));
    root->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(root->IsAlive(true));
    root->Play(false);
    EXPECT_FALSE(child->isPlaying());
    // Inactive children are left alone.
    child->gameObject()->SetActive(false);
    root->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    // Even after a direct Play, a system on an inactive object must not make the root count as
    // alive.
    child->Play(false);
    EXPECT_FALSE(root->IsAlive(true));
}

TEST_F(Particles, PlayOnAwakeRestartsOnEachActivation) {
    auto go = GameObject::Create("fx");
    // Deactivated before the component is added, so the settings are in place when the first
    // activation starts it.
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->main.loop = false;
    ps->main.duration = 1.0f;
    ps->main.startLifetime = 0.2f;
    go->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    // 1.5 s is past the 1.0 s duration plus the 0.2 s lifetime, so the restart below begins from a
    // finished system.
    for (int i = 0; i < 15; ++i) engine::Engine::Step(0.1f);
    EXPECT_FALSE(ps->IsAlive());
    go->SetActive(false);
    go->SetActive(true);  // out of a pool
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->time(), 0.0f);
}

TEST_F(Particles, CopiesKeepSettings) {
    auto* ps = Make();
    ps->emission.bursts = {{0.2f, 7}};
    // The copy must carry both the main settings and the list of bursts, with their counts.
    auto copy = engine::Instantiate(ps->gameObject());
    auto* c = copy->GetComponent<ParticleSystem>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->main.startDelay, 0.5f);
    ASSERT_EQ(c->emission.bursts.size(), 1u);
    EXPECT_EQ(c->emission.bursts[0].count, 7);
}

}  // namespace

namespace {

// Rates and burst counts come from scripts: a frame's work is bounded by the room
// left, whatever the rate, and the particles kept are the youngest that fit.
TEST_F(Particles, HugeRatesAndBurstsFillTheSystemAndNoMore) {
    struct Case {
        float rate;
        int32_t burst;
        float lifetime;
        int32_t expected;  // after one 0.1 s frame of emission
    } const cases[] = {
        {1e30f, 0, 0.3f, 1000},        {1e30f, 0, 1e-9f, 1000},  // most births are already dead: skipped, not visited
        {0.0f, INT32_MAX, 0.3f, 1000}, {0.0f, INT32_MAX, 1e-9f, 0},  // the burst is past its lifetime: nothing born
        {10.0f, 0, 0.3f, 1},                                         // as before
    };
    for (const Case& c : cases) {
        auto* ps = Make();
        ps->main.startDelay = 0.0f;
        ps->main.startLifetime = c.lifetime;
        ps->emission.rateOverTime = c.rate;
        if (c.burst) ps->emission.bursts = {{0.05f, c.burst}};
        ps->Play();
        engine::Engine::Step(0.1f);
        EXPECT_EQ(ps->particleCount(), c.expected) << c.rate << " " << c.burst << " " << c.lifetime;
        ps->gameObject()->SetActive(false);
    }
}

}  // namespace

namespace {

// A script's simulation speed may make one frame millions of cycles long: the
// frame keeps the last cycles' particles and ends.
TEST_F(Particles, AFrameOfCountlessCyclesEnds) {
    for (float speed : {1e6f, 1e30f, std::numeric_limits<float>::infinity()}) {
        auto* ps = Make();
        ps->main.loop = true;
        ps->main.startDelay = 0.0f;
        ps->main.simulationSpeed = speed;
        ps->Play();
        engine::Engine::Step(0.1f);
        EXPECT_LE(ps->particleCount(), 3) << speed << ": lifetime 0.3 s at 10 a second";
        EXPECT_TRUE(ps->isPlaying()) << speed;
        ps->gameObject()->SetActive(false);
    }
}

}  // namespace
