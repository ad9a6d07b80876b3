// The audio manager: registration, cached and overlapping plays, loading,
// volume levels, mute, looping limits; GameSound and AmbientSound.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "../loading/loading_fixture.h"
#include "audio/ambient_sound.h"
#include "audio/audio_mgr.h"
#include "audio/game_sound.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "lua/lua_env.h"
#include "support/test_env.h"

namespace {

// Writes the JSON text of an AudioConfig asset. The clip path goes in unescaped, so it must hold
// no quote or backslash. Volume is the category number: 1 reads back as VolumeType::MINOR, while
// the default 0 gives a sound that ignores the level set for category 1.
std::string Sound(const std::string& clip, bool loop = false, int volume = 0) {
    return R"({"class": "AudioConfig", "fields": {"clip": ")" + clip + R"(", "loop": )" + (loop ? "true" : "false") +
           R"(, "volume": )" + std::to_string(volume) + "}}";
}

// Tests run against a small in-memory pack in which four configurations share one half-second
// tone. Sounds that play become children of the "Sounds" object, so the tests judge playback by
// counting and inspecting those children.
class Audio : public loading_test::LoadingTest {
protected:
    void SetUp() override {
        // The base fixture comes first because AddPack and Cache() belong to it, and the pack is
        // added before the cache initialises.
        LoadingTest::SetUp();
        AddPack("sfx", loading_test::CacheType::AllTime, {},
                {{"sfx/tone.wav", testing_support::SquareWaveWav(0.5f)},
                 {"sfx/beep.asset", Sound("sfx/tone.wav")},
                 {"sfx/minor.asset", Sound("sfx/tone.wav", false, 1)},
                 {"sfx/loop.asset", Sound("sfx/tone.wav", true)},
                 {"sfx/text.txt", "not a sound"}});
        Cache().Initialize();
        host = engine::GameObject::Create("Game");
        sounds = engine::GameObject::Create("Sounds", &host->transform());
        // Without this container, new entities would not land under sounds, and Entities() and
        // Entity() would see nothing.
        AudioMgr::Instance().objectContainer = &sounds->transform();
    }
    void TearDown() override {
        // The ambient test installs a lambda that refers to its own locals. Resetting the static
        // hook here keeps it from being called after they are gone, even when an ASSERT ends that
        // test early.
        AmbientSound::Range = {};
        LoadingTest::TearDown();
    }
    // Counts the sound objects still alive. An object marked destroyed can remain a child for a
    // while, so it is skipped explicitly. Deactivated cached sounds count unless activeOnly is
    // set.
    int Entities(bool activeOnly = false) const {
        int n = 0;
        for (int i = 0; i < sounds->transform().childCount(); ++i) {
            engine::GameObject* go = sounds->transform().GetChild(i)->gameObject();
            if (go->IsDestroyed() || (activeOnly && !go->activeSelf())) continue;
            ++n;
        }
        return n;
    }
    // Takes the plain child position and, unlike Entities(), does not skip destroyed children, so
    // index 0 is the oldest child still attached. Gives null when there is no such child or it
    // carries no AudioEntity.
    AudioEntity* Entity(int i) const {
        engine::Transform* child = sounds->transform().GetChild(i);
        return child ? child->gameObject()->GetComponent<AudioEntity>() : nullptr;
    }
    // Runs frames until engine time, not wall-clock time, has advanced by at least s; it can
    // overshoot by part of a frame. Waiting 0.7 outlasts the half-second tone.
    void Seconds(float s) {
        const float end = engine::Time::time() + s;
        while (engine::Time::time() < end) Frame();
    }

    // Held by the fixture so that the container whose address AudioMgr was given stays alive for
    // the whole test.
    std::shared_ptr<engine::GameObject> host, sounds;
};

TEST_F(Audio, CachedSoundOverlapsThenTheOlderEndsItself) {
    AudioMgr::RegisterConfig(1, "beep", "sfx/beep.asset", true, false);
    AudioMgr::Play(1);
    // Waiting for played() matters: a second play that arrives before the first entity has started
    // would not make another one.
    StepUntil([&] { return Entities() == 1 && Entity(0)->played(); });
    ASSERT_EQ(Entities(), 1);
    // A Ref reads as null once its object is destroyed, which is what the test checks later; a raw
    // pointer would dangle.
    engine::Ref<AudioEntity> first(Entity(0));
    AudioMgr::Play("beep");
    StepUntil([&] { return Entities() == 2; });
    EXPECT_TRUE(first->autoDestroy);
    EXPECT_EQ((*AudioMgr::Instance().FindId(1))->audio.get(), Entity(1));  // the newer one is cached
    Seconds(0.7f);
    EXPECT_EQ(first.get(), nullptr);  // destroyed itself when it ended
    ASSERT_EQ(Entities(), 1);
    EXPECT_FALSE(Entity(0)->gameObject()->activeSelf());  // the cached one is only deactivated
}

TEST_F(Audio, CachedSoundAfterItEndedIsTheSameObjectAgain) {
    AudioMgr::RegisterConfig(1, "beep", "sfx/beep.asset", true, false);
    AudioMgr::Play(1);
    StepUntil([&] { return Entities() == 1; });
    Seconds(0.7f);
    AudioEntity* entity = Entity(0);
    EXPECT_FALSE(entity->gameObject()->activeSelf());
    AudioMgr::Play(1);
    // No frame runs between Play and this check: a cached entity is reactivated inside the call,
    // with nothing left to load.
    EXPECT_TRUE(entity->gameObject()->activeSelf());
    EXPECT_EQ(Entities(), 1);
    EXPECT_TRUE(entity->audioSource()->isPlaying());
    EXPECT_LT(entity->audioSource()->time(), 0.05f);  // from the beginning
}

// Covers both windows in which a repeated play is swallowed: while the configuration loads, and
// between the entity's creation and its first frame.
TEST_F(Audio, PlaysDuringTheLoadAndBeforeTheStartMakeOneEntity) {
    AudioMgr::RegisterConfig(1, "beep", "sfx/beep.asset", true, false);
    AudioMgr::Play(1);
    AudioMgr::Play(1);  // still loading: dropped
    StepUntil([&] { return Entities() == 1; });
    AudioMgr::Play(1);  // made this frame, not started: no second entity
    // Two more frames give a wrongly made second entity time to appear before the count.
    Frame();
    Frame();
    EXPECT_EQ(Entities(), 1);
}

TEST_F(Audio, UncachedSoundDestroysItsEntity) {
    AudioMgr::RegisterConfig(2, "once", "sfx/beep.asset", false, false);
    AudioMgr::Play(2);
    StepUntil([&] { return Entities() == 1; });
    engine::Ref<AudioEntity> entity(Entity(0));
    Seconds(0.7f);
    EXPECT_EQ(entity.get(), nullptr);
}

// Muted plays still load and create their entities, and the mute takes effect when those start.
// The count therefore goes from 1 to 3, then falls to 2: the sound already playing and the cached
// one, which is kept but inactive.
TEST_F(Audio, MuteStopsNewPlaysButNotPlayingOnes) {
    AudioMgr::RegisterConfig(1, "cached", "sfx/beep.asset", true, false);
    AudioMgr::RegisterConfig(2, "once", "sfx/beep.asset", false, false);
    AudioMgr::RegisterConfig(3, "playing", "sfx/beep.asset", false, false);
    AudioMgr::Play(3);
    StepUntil([&] { return Entities() == 1 && Entity(0)->played(); });
    engine::Ref<AudioEntity> playing(Entity(0));
    AudioMgr::Mute(true);
    EXPECT_TRUE(GameSound::mute());
    AudioMgr::Play(1);
    AudioMgr::Play(2);
    StepUntil([&] { return Entities() == 3; });
    Frame();
    Frame();
    EXPECT_TRUE(playing->audioSource()->isPlaying());
    EXPECT_EQ(Entities(), 2);  // the uncached one destroyed at once
    EXPECT_FALSE((*AudioMgr::Instance().FindId(1))->audio->gameObject()->activeSelf());
}

TEST_F(Audio, VolumeLevelsByCategory) {
    AudioMgr::SetVolumeLevel(1, 0.25f);
    // An index past the last category is tolerated: setting it does nothing and reading it gives
    // 1.0. A negative index throws in both calls.
    AudioMgr::SetVolumeLevel(5, 0.1f);  // ignored
    EXPECT_EQ(AudioMgr::GetVolumeLevel(5), 1.0f);
    EXPECT_EQ(AudioMgr::GetVolumeLevel(1), 0.25f);
    EXPECT_THROW(AudioMgr::SetVolumeLevel(-1, 1), std::out_of_range);
    EXPECT_THROW(AudioMgr::GetVolumeLevel(-1), std::out_of_range);
    AudioMgr::RegisterConfig(1, "minor", "sfx/minor.asset", true, false);
    AudioMgr::RegisterConfig(2, "normal", "sfx/beep.asset", true, false);
    AudioMgr::Play(1);
    AudioMgr::Play(2);
    StepUntil([&] { return Entities() == 2 && Entity(0)->audioSource() && Entity(1)->audioSource(); });
    // Looked up by id rather than by child position, so the test does not depend on which of the
    // two loads finishes first.
    AudioEntity* minor = (*AudioMgr::Instance().FindId(1))->audio.get();
    AudioEntity* normal = (*AudioMgr::Instance().FindId(2))->audio.get();
    EXPECT_FLOAT_EQ(minor->audioSource()->volume(), 0.25f);
    EXPECT_FLOAT_EQ(normal->audioSource()->volume(), 1.0f);
    AudioMgr::SetVolumeLevel(1, 0.5f);  // entities made earlier keep their volume
    // Lets the minor sound end, so the next play reuses its entity instead of overlapping it with
    // a new one that would pick up the level 0.5.
    Seconds(0.7f);
    AudioMgr::Play(1);
    EXPECT_FLOAT_EQ(minor->audioSource()->volume(), 0.25f);
}

TEST_F(Audio, LoopingSoundStopsAfterPlaySecond) {
    AudioMgr::RegisterConfig(1, "loop", "sfx/loop.asset", true, false);
    AudioMgr::Play(1);
    StepUntil([&] { return Entities() == 1; });
    AudioEntity* entity = Entity(0);
    // The limit counts playing time across loops of the half-second tone: at 1.5 seconds the sound
    // is still active, and at about 2.2 it has passed 2 and is deactivated.
    entity->playSecond = 2;
    Seconds(1.5f);
    EXPECT_TRUE(entity->gameObject()->activeSelf());
    Seconds(0.7f);
    EXPECT_FALSE(entity->gameObject()->activeSelf());
    entity->playSecond = 0;  // no limit: until Stop(id)
    AudioMgr::Play(1);
    Seconds(3);
    EXPECT_TRUE(entity->gameObject()->activeSelf());
    AudioMgr::Stop(1);
    EXPECT_FALSE(entity->gameObject()->activeSelf());
}

TEST_F(Audio, ErrorsAreOneLineAndNothingPlays) {
    AudioMgr::Play(77);
    AudioMgr::Play("nope");
    EXPECT_TRUE(log.Contains("[AudioManager.Play]: Can't find id(77) audio config!"));
    EXPECT_TRUE(log.Contains("[AudioManager.Play]: Can't find define(nope) audio config!"));
    // Registering does not look at the asset, so a path that is no AudioConfig is accepted here
    // and fails only when played.
    AudioMgr::RegisterConfig(5, "bad", "sfx/text.txt", false, false);
    AudioMgr::Play(5);
    StepUntil([&] { return log.Contains("Can't Load"); });
    EXPECT_TRUE(log.Contains("[AudioManager.PlayAudio]: sfx/text.txt Can't Load!"));
    EXPECT_FALSE((*AudioMgr::Instance().FindId(5))->isLoading);  // a later play tries again
    EXPECT_EQ(Entities(), 0);
    // Each call repeats just one key, first the id 5 and then the define "bad", to show that
    // either alone is refused.
    EXPECT_THROW(AudioMgr::RegisterConfig(5, "other", "x", false, false), std::invalid_argument);
    EXPECT_THROW(AudioMgr::RegisterConfig(6, "bad", "x", false, false), std::invalid_argument);
}

// Playing a configuration object creates a record on first use, with ids counting up from 10000.
// The second play returns the same record and uses no new id, so ConfigID() stands at 10001.
TEST_F(Audio, ConfigurationAssetPlaysRegisterOnce) {
    auto config = XLoader::Load<AudioConfig>("sfx/beep.asset");
    ASSERT_TRUE(config);
    std::vector<int32_t> ids;
    AudioMgr::Play(config, [&](const AudioMgr::PropPtr& p) { ids.push_back(p->id); });
    AudioMgr::Play(config, [&](const AudioMgr::PropPtr& p) { ids.push_back(p->id); });
    EXPECT_EQ(ids, (std::vector<int32_t>{10000, 10000}));
    EXPECT_EQ(AudioMgr::ConfigID(), 10001);
    ASSERT_NE(AudioMgr::Instance().FindDefine("beep"), nullptr);
    EXPECT_EQ(AudioMgr::Instance().FindId(10000), nullptr);  // not by id
    // Both plays came before any frame ran, so the second found an entity not yet started and
    // added none.
    Frame();
    EXPECT_EQ(Entities(), 1);
    AudioMgr::Instance().Clear();
    EXPECT_EQ(AudioMgr::Instance().FindDefine("beep"), nullptr);
    EXPECT_EQ(Entities(), 1);  // sound objects stay
}

TEST_F(Audio, GameSoundPlaysOnClickOrWhenEnabled) {
    AudioMgr::RegisterConfig(1, "click", "sfx/beep.asset", false, false);
    auto button = engine::GameObject::Create("button");
    button->AddComponent<engine::ui::Button>();
    auto* sound = button->AddComponent<GameSound>();
    sound->soundDefine = "click";
    Frame();
    EXPECT_TRUE(button->GetComponent<engine::ui::Button>()->Press());
    StepUntil([&] { return Entities() == 1; });
    EXPECT_EQ(Entities(), 1);
    auto banner = engine::GameObject::Create("banner");
    // Kept inactive while its fields are set, because autoPlay acts when the object becomes
    // enabled and needs its define by then.
    banner->SetActive(false);
    auto* autoSound = banner->AddComponent<GameSound>();
    autoSound->soundDefine = "click";
    autoSound->autoPlay = true;
    banner->SetActive(true);
    // The click's entity destroys itself when it ends, so the count reaches 2 only while that
    // first sound is still playing.
    StepUntil([&] { return Entities() == 2; });
    EXPECT_EQ(Entities(), 2);
}

TEST_F(Audio, GameSoundOnAToggleSoundsItsFirstDefineSwitchingOnAndItsSecondSwitchingOff) {
    AudioMgr::RegisterConfig(1, "on", "sfx/beep.asset", false, false);
    auto toggleObject = engine::GameObject::Create("toggle");
    auto* toggle = toggleObject->AddComponent<engine::ui::Toggle>();
    auto* sound = toggleObject->AddComponent<GameSound>();
    sound->soundDefine = "on";
    sound->soundDefine2 = "off";  // not registered: switching off plays nothing
    Frame();
    EXPECT_TRUE(toggle->Press());
    EXPECT_TRUE(toggle->isOn());
    StepUntil([&] { return Entities() == 1; });
    EXPECT_EQ(Entities(), 1);
    EXPECT_TRUE(toggle->Press());  // off
    toggle->SetIsOn(false);        // no change: no sound
    // Gives an unwanted sound time to show up, yet is short enough that the first, uncached sound
    // is still there to be counted.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Entities(), 1);
    AudioMgr::RegisterConfig(2, "off", "sfx/beep.asset", false, false);
    // SetIsOn sounds just as Press does when the value changes. Both switches happen before a
    // frame runs, but they play different records, so neither is dropped: one entity from before
    // plus "on" and "off" makes 3.
    toggle->SetIsOn(true);
    toggle->SetIsOn(false);
    StepUntil([&] { return Entities() == 3; });
    EXPECT_EQ(Entities(), 3);
}

TEST_F(Audio, GameSoundPlaysItsDefinesAsTheyAreWhenItPlays) {
    std::vector<std::string> played;
    // Replaces the static play hook with a recorder, so no configuration or audio is needed, only
    // the defines that would be played.
    GameSound::Play = [&](const std::string& define) { played.push_back(define); };
    auto button = engine::GameObject::Create("button");
    auto* press = button->AddComponent<engine::ui::Button>();
    auto* onButton = button->AddComponent<GameSound>();
    onButton->soundDefine = "old";
    auto toggleObject = engine::GameObject::Create("toggle");
    auto* toggle = toggleObject->AddComponent<engine::ui::Toggle>();
    auto* onToggle = toggleObject->AddComponent<GameSound>();
    onToggle->soundDefine = "old on";
    onToggle->soundDefine2 = "old off";
    Frame();  // started: listeners subscribed
    onButton->soundDefine = "click";
    onToggle->soundDefine = "on";
    onToggle->soundDefine2 = "off";
    EXPECT_TRUE(press->Press());
    EXPECT_TRUE(toggle->Press());
    EXPECT_TRUE(toggle->Press());
    EXPECT_EQ(played, (std::vector<std::string>{"click", "on", "off"}));
    engine::Destroy(button.get());
    Frame();
    // The recorder refers to the local vector, so it has to be removed before the test returns.
    GameSound::Play = nullptr;
}

// Records made from an asset are tied to the asset itself, not to its name. With "beep" already
// registered as id 7, the asset still gets its own record 10000, which has no define, and playing
// it again finds that same record.
TEST_F(Audio, AnAssetNamedLikeADefineKeepsItsOwnRecord) {
    AudioMgr::RegisterConfig(7, "beep", "sfx/minor.asset", false, false);
    auto config = XLoader::Load<AudioConfig>("sfx/beep.asset");
    ASSERT_TRUE(config);
    AudioMgr::PropPtr got;
    AudioMgr::Play(config, [&](const AudioMgr::PropPtr& p) { got = p; });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->id, 10000);
    EXPECT_FALSE(got->define);
    EXPECT_EQ((*AudioMgr::Instance().FindDefine("beep"))->id, 7);  // the registration keeps its name
    AudioMgr::PropPtr again;
    AudioMgr::Play(config, [&](const AudioMgr::PropPtr& p) { again = p; });
    EXPECT_EQ(again, got);
    // An asset played first lends its name until a script registers it.
    auto minor = XLoader::Load<AudioConfig>("sfx/minor.asset");
    AudioMgr::Play(minor, nullptr);
    ASSERT_NE(AudioMgr::Instance().FindDefine("minor"), nullptr);
    EXPECT_NO_THROW(AudioMgr::RegisterConfig(8, "minor", "sfx/minor.asset", false, false));
    EXPECT_EQ((*AudioMgr::Instance().FindDefine("minor"))->id, 8);
    // The id 9 is free, so the refusal comes from the name alone: "minor" now belongs to a
    // registration, no longer just to a played asset.
    EXPECT_THROW(AudioMgr::RegisterConfig(9, "minor", "sfx/minor.asset", false, false), std::invalid_argument);
}

TEST_F(Audio, ScriptsCannotSetAVolumeOutsideTheCategories) {
    auto config = XLoader::Load<AudioConfig>("sfx/minor.asset");
    ASSERT_TRUE(config);
    lua::LuaEnv env;
    // Lua gets a raw pointer. The config is declared before env and so is destroyed after it.
    env.SetGlobal("cfg", config.get());
    for (int bad : {-1, 3, 100}) {
        // Hides the fixture's log on purpose of the count: each bad value is measured by its own
        // error line. The script itself succeeds, and the field keeps the MINOR it was loaded
        // with.
        testing_support::LogCapture log;
        auto r = env.DoString("cfg.volume = " + std::to_string(bad));
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(log.Errors().size(), 1u) << bad;
        EXPECT_EQ(config->volume, AudioConfig::VolumeType::MINOR) << bad;
    }
    auto r = env.DoString("cfg.volume = AudioConfig.VolumeType.FREQUENT");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(config->volume, AudioConfig::VolumeType::FREQUENT);
    AudioMgr::Play(config, nullptr);
    Frame();
    ASSERT_EQ(Entities(true), 1);
    EXPECT_TRUE(Entity(0)->audioSource()->isPlaying());
}

TEST_F(Audio, AmbientRepeatsAClipOnlyWhenBothDrawsGiveIt) {
    auto clip = XLoader::Load<engine::AudioClip>("sfx/tone.wav");
    ASSERT_TRUE(clip);
    // Scripted random draws. The first play uses one; the second draws 0, equal to the previous
    // index, draws once more and accepts 0 again, which makes three. The ones would be reached
    // only by a further play.
    std::vector<int32_t> draws = {0, 0, 0, 1, 1, 1};
    size_t next = 0;
    AmbientSound::Range = [&](int32_t, int32_t) { return draws[next++ % draws.size()]; };
    auto go = engine::GameObject::Create("ambient");
    auto* ambient = go->AddComponent<AmbientSound>();
    ambient->sounds = {clip, clip};
    ambient->interval = 1;
    Seconds(1.05f);
    EXPECT_EQ(ambient->prevIndex(), 0);  // first draw
    // After a play the timer restarts at minus the clip's length, so the interval is counted from
    // the clip's end. Here the first play comes at about 1.0 and the next at 1.0 + 0.5 + 1 = 2.5,
    // inside the following wait, which ends at about 2.65.
    EXPECT_NEAR(ambient->lastPlay(), -0.5f, 0.05f);
    Seconds(1.6f);
    EXPECT_EQ(ambient->prevIndex(), 0);  // 0 again, redrawn: 0 — taken though it repeats
    EXPECT_EQ(next, 3u);
}

TEST_F(Audio, AScenesAmbientSoundReadsItsIntervalAndClips) {
    engine::SceneManager::LoadSceneFromText("Ambient", R"({"objects": [{"name": "wind", "components": [
        {"type": "AmbientSound", "fields": {"interval": 2.5, "sounds": ["sfx/tone.wav", "sfx/none.wav", "sfx/tone.wav"]}}]}]})",
                                            engine::LoadSceneMode::Single);
    engine::GameObject* wind = engine::GameObject::Find("wind");
    ASSERT_TRUE(wind);
    auto* ambient = wind->GetComponent<AmbientSound>();
    ASSERT_TRUE(ambient);
    EXPECT_FLOAT_EQ(ambient->interval, 2.5f);
    // Three paths were listed and the missing one is dropped rather than kept as a null entry. The
    // size is asserted before indexing.
    ASSERT_EQ(ambient->sounds.size(), 2u);
    EXPECT_EQ(ambient->sounds[0], XLoader::Load<engine::AudioClip>("sfx/tone.wav"));
    EXPECT_TRUE(log.Contains("sounds: 'sfx/none.wav' did not load as an audio clip; it is left out"));
}

// Runs without the loading fixture, as registering does not load the asset. Playing the unknown id
// 99 must not raise a Lua error, while registering id 1 twice must raise one that pcall can catch.
TEST(AudioLua, ScriptsRegisterPlayAndSetLevels) {
    engine::Services services;  // levels 1, not muted, nothing registered
    lua::LuaEnv env;
    auto r = env.DoString(R"(
        AudioMgr.RegisterConfig(1, 'beep', 'sfx/beep.asset', true, false)
        AudioMgr.SetVolumeLevel(AudioConfig.VolumeType.MINOR, 0.5)
        assert(AudioMgr.GetVolumeLevel(1) == 0.5)
        AudioMgr.Mute(true)
        assert(GameSound.mute == true)
        AudioMgr.Play(99)
        local ok = pcall(AudioMgr.RegisterConfig, 1, 'again', 'x', false, false)
        assert(not ok)
    )");
    EXPECT_TRUE(r.ok) << r.error;
}

}  // namespace
