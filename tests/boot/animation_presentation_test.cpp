// The host's presentation of animation events: an animator's clip events make
// a real effect through the effect manager, play a real sound through the audio
// manager, vibrate the (recording) desktop vibrator and shake the camera back to
// the battle camera's rest position; the scripts get the effect and the sound
// record with their entity first.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../effects/effects_fixture.h"
#include "../platform/platform_fixture.h"
#include "audio/audio_entity.h"
#include "battle/battle_camera.h"
#include "boot/animation_presentation.h"
#include "engine/anim/animator.h"
#include "engine/render/camera.h"
#include "haptics/vibrate_android.h"
#include "haptics/vibrate_helper.h"
#include "loading/xloader.h"
#include "lua/lua_env.h"
#include "platform/platform_services.h"
#include "scripting/lua_bridge_animator_event.h"
#include "scripting/refer_game_objects.h"
#include "support/lua_test.h"
#include "support/test_env.h"

namespace {

// Leaves the string, integer and object parameters at their defaults; the caller fills in those
// its function reads.
engine::AnimationEvent Event(float time, const std::string& function) {
    engine::AnimationEvent e;
    e.time = time;
    e.functionName = function;
    return e;
}

// Holds one effect and one sound configuration, a Lua environment with a journal, and a hero whose
// clip fires the events. Tests bind Lua handlers to the hero, step frames past an event's time,
// then compare the managers' state and the journal with what should have happened.
class AnimationPresentation : public effects_test::EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        PlatformServices::Reset();  // the vibrator records in this test's data folder
        // The tests read vibrations back as calls of Android's vibrator, so the platform is set
        // before anything can vibrate.
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        sounds = engine::GameObject::Create("Sounds", &host->transform());
        // Sounds are made under this object, which is why SoundEntities can count them among its
        // children.
        AudioMgr::Instance().objectContainer = &sounds->transform();
        // A muzzle flash whose particles play for half a second, and a half-second shot.
        const std::string flash = R"({"name": "flash", "components": [)" + effects_test::Burst(0.5f) + "]}";
        // The configurations refer to their content in two ways: the effect holds its prefab
        // inline, while the sound names its clip by path, so the wave file has to be added as
        // well.
        AddConfigs({{"fx/muzzle.asset", R"({"class": "EffectConfig", "fields": {"prefab": )" + flash + "}}"},
                    {"sfx/tone.wav", testing_support::SquareWaveWav(0.5f)},
                    {"sfx/shot.asset", R"({"class": "AudioConfig", "fields": {"clip": "sfx/tone.wav"}})"}});
        effectConfig = XLoader::Load<EffectConfig>("fx/muzzle.asset");
        soundConfig = XLoader::Load<AudioConfig>("sfx/shot.asset");
        // A fatal failure in SetUp keeps the test body from running, but TearDown still runs, so
        // it has to cope with env being null.
        ASSERT_TRUE(effectConfig && soundConfig);
        InstallAnimationPresentation();
        env = std::make_unique<lua::LuaEnv>();
        // Runs ahead of the tests' own scripts, which write to the journal that Journal() reads
        // back.
        Run(testing_support::kEntityJournalLua);
    }
    void TearDown() override {
        // The presentation is shared static state, so it is emptied here; otherwise the handlers
        // installed by SetUp would stay on for later tests.
        LuaBridgeAnimatorEvent::Presentation() = {};
        // The Lua environment goes before the base fixture, while the objects its scripts refer to
        // can still be let go in order.
        env.reset();
        PlatformServices::Reset();
        EffectsTest::TearDown();
    }
    template <class R = void>
    R Run(const std::string& code) {
        return testing_support::RunLua<R>(*env, code);
    }
    // Gives the notes in the order they were made, joined by commas, so one comparison checks
    // content, order and number.
    std::string Journal() { return Run<std::string>("return joined()"); }

    // A hero whose one-second clip fires an effect under its muzzle at 0.1 s,
    // a sound at 0.2 s and a vibrating shake at 0.3 s.
    std::shared_ptr<engine::GameObject> MakeHero() {
        auto clip = std::make_shared<engine::AnimationClip>();
        clip->length = 1.0f;
        engine::AnimationEvent effect = Event(0.1f, "OnAnimationEffect");
        // This is the key under which ReferGameObjects lists the muzzle's transform below; the
        // effect is parented to whatever the key finds.
        effect.stringParameter = "muzzle";
        effect.objectReferenceParameter = effectConfig;
        clip->AddEvent(effect);
        engine::AnimationEvent sound = Event(0.2f, "OnAnimationSound");
        sound.objectReferenceParameter = soundConfig;
        clip->AddEvent(sound);
        engine::AnimationEvent shake = Event(0.3f, "OnPlayCameraShake");
        // A value of 1 makes the shake vibrate too; the last test sends events with the default
        // value and expects no vibration.
        shake.intParameter = 1;
        clip->AddEvent(shake);
        auto controller = std::make_shared<engine::AnimatorController>();
        // The only state of the controller, so the animator starts in it by itself: the first shot
        // needs no call to Play.
        controller->AddState("Fire", clip);
        auto hero = engine::GameObject::Create("Hero");
        muzzle = engine::GameObject::Create("Muzzle", &hero->transform());
        hero->AddComponent<engine::Animator>()->SetController(controller);
        hero->AddComponent<ReferGameObjects>()->Add("muzzle", &muzzle->transform());
        return hero;
    }
    // Counts only direct children that carry an AudioEntity; other objects under the container are
    // ignored.
    int SoundEntities() const {
        int n = 0;
        for (int i = 0; i < sounds->transform().childCount(); ++i)
            if (sounds->transform().GetChild(i)->gameObject()->GetComponent<AudioEntity>()) ++n;
        return n;
    }

    std::shared_ptr<engine::GameObject> sounds;
    std::shared_ptr<engine::GameObject> muzzle;
    // Kept so that the tests can check that the managers hold these very objects and not copies.
    std::shared_ptr<EffectConfig> effectConfig;
    std::shared_ptr<AudioConfig> soundConfig;
    std::unique_ptr<lua::LuaEnv> env;
};

TEST_F(AnimationPresentation, ClipEventsMakeTheEffectPlayTheSoundAndVibrate) {
    auto hero = MakeHero();
    // Handler 14 gets the effect and handler 15 the sound record, each with the bound entity as
    // self. The notes are built from fields of the real objects, so they also check what scripts
    // can read from them.
    Run(R"(
        LuaBridgeBase.Bind(LuaBridgeType.AnimatorEvent, GameObject.Find('Hero'), entity, {
            [14] = function(self, fx)
                local parent = fx.transform.parent.gameObject.name
                note(self, string.format('Effect %s %d under %s', fx.resPath, fx.gid, parent))
            end,
            [15] = function(self, prop)
                note(self, string.format('Sound %s %s %s', prop.res, prop.config.name, prop.audio.gameObject.name))
            end })
    )");

    // A default frame is 1/60 s, so nine of them stop between the effect at 0.1 s and the sound at
    // 0.2 s.
    Frames(9);  // 0.15 s: the effect only
    EXPECT_EQ(Mgr().liveEffectCount(), 1u);
    Effect* effect = EffectMgr::GetEffect(1);
    ASSERT_NE(effect, nullptr) << "the effect manager made the effect";
    // The address is compared, so another object that merely shares the name Muzzle would not
    // pass.
    EXPECT_EQ(effect->transform()->parent(), &muzzle->transform()) << "under the reference the event names";
    EXPECT_EQ(effect->owner(), muzzle.get());
    EXPECT_TRUE(effect->gameObject()->activeInHierarchy());
    ASSERT_NE(Mgr().FindEffectCache("muzzle"), nullptr) << "cached by the configuration's name";
    EXPECT_EQ(Mgr().FindEffectCache("muzzle")->config, effectConfig);
    EXPECT_EQ(Journal(), "Effect muzzle 1 under Muzzle");
    EXPECT_EQ(SoundEntities(), 0);

    Frames(6);  // 0.25 s: the sound
    ASSERT_EQ(SoundEntities(), 1) << "the audio manager made the sound under its container";
    auto* entity = sounds->transform().GetChild(0)->gameObject()->GetComponent<AudioEntity>();
    EXPECT_EQ(entity->config, soundConfig);
    ASSERT_NE(entity->audioSource(), nullptr);
    EXPECT_TRUE(entity->audioSource()->isPlaying());
    const AudioMgr::PropPtr* prop = AudioMgr::Instance().FindDefine("shot");
    ASSERT_NE(prop, nullptr) << "the audio manager keeps a record of the configuration";
    EXPECT_EQ((*prop)->audio.get(), entity);
    EXPECT_EQ(Journal(), "Effect muzzle 1 under Muzzle,Sound shot shot shot");
    // Nothing has vibrated yet, so the call found after the next six frames can only come from the
    // shake at 0.3 s.
    EXPECT_TRUE(platform_test::SdkCalls("vibrator").empty());

    Frames(6);  // 0.35 s: the vibration
    // Timings are in milliseconds: 20 ms of silence, then 40 ms at amplitude 120. A repeat of -1
    // plays the pattern once.
    EXPECT_EQ(platform_test::SdkCalls("vibrator"),
              std::vector<std::string>{R"(createWaveform {"timings":[0,20,40],"amplitudes":[0,0,120],"repeat":-1})"})
        << "the skill pattern";
    EXPECT_EQ(Journal(), "Effect muzzle 1 under Muzzle,Sound shot shot shot") << "a vibration forwards nothing";
    EXPECT_FALSE(log.Contains("[LuaBridgeAnimatorEvent]"));
}

// The clip runs twice with a pause between, which separates what is made per shot from what is
// kept.
TEST_F(AnimationPresentation, TheSecondShotReusesTheCachedEffectAndSound) {
    auto hero = MakeHero();
    Run(R"(
        LuaBridgeBase.Bind(LuaBridgeType.AnimatorEvent, GameObject.Find('Hero'), entity, {
            [14] = function(self, fx) note(self, 'Effect ' .. fx.gid) end,
            [15] = function(self, prop) note(self, 'Sound ' .. prop.id) end })
        anim = GameObject.Find('Hero'):GetComponent('Animator')
    )");
    Frames(30);  // 0.5 s: every event of the first shot
    // This brings the time to 1.5 s. The half-second effect and sound began at 0.1 and 0.2 s, so
    // both are over, and the one-second clip has ended too.
    Seconds(1.0f);  // the effect and the sound ended
    EXPECT_EQ(Mgr().liveEffectCount(), 0u) << "the one-shot effect went back to its pool";
    Run("anim:Play('Fire')");
    Frames(30);
    // Each shot gives its effect a new gid, 1 and then 2, while the sound keeps the id of its one
    // record. Exactly four notes also show that the clip did not loop during the pause.
    EXPECT_EQ(Journal(), "Effect 1,Sound 10000,Effect 2,Sound 10000");
    EXPECT_EQ(Mgr().effectCaches().size(), 1u);
    EXPECT_EQ(SoundEntities(), 1) << "the cached sound plays on its own object again";
    // Unlike the cached objects, the vibration is sent anew for each shot.
    EXPECT_EQ(platform_test::SdkCalls("vibrator").size(), 2u);
}

// Calls the bridge directly with default events, which carry no object reference. Handlers are
// bound all the same, so an empty journal proves they were not called.
TEST_F(AnimationPresentation, AnEventWithoutItsConfigurationMakesNothing) {
    auto hero = engine::GameObject::Create("Hero");
    Run(R"(
        bridge = LuaBridgeBase.Bind(LuaBridgeType.AnimatorEvent, GameObject.Find('Hero'), entity, {
            [14] = function(self) note(self, 'Effect') end, [15] = function(self) note(self, 'Sound') end })
        bridge:OnAnimationEffect(AnimationEvent())
        bridge:OnAnimationSound(AnimationEvent())
    )");
    // A few frames pass, so anything created late would be seen as well.
    Frames(3);
    EXPECT_EQ(Mgr().liveEffectCount(), 0u);
    EXPECT_EQ(SoundEntities(), 0);
    EXPECT_EQ(Journal(), "");
    EXPECT_TRUE(log.Contains("OnAnimationEffect: the event carries no EffectConfig"));
    EXPECT_TRUE(log.Contains("OnAnimationSound: the event carries no AudioConfig"));
}

TEST_F(AnimationPresentation, ShakeEndsAtTheBattleCameraRestPositionOrWhereTheCameraWas) {
    auto cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>();
    auto* battle = cam->AddComponent<BattleCamera>();
    // The rest position is set directly, not through Set, because Set would move the camera there
    // too and the two positions could not be told apart.
    battle->cameraPos = {0, 5, -10};
    cam->transform().SetPosition({1, 6, -9});  // moved off its rest position
    auto hero = engine::GameObject::Create("Hero");
    Run(R"(
        bridge = LuaBridgeBase.Bind(LuaBridgeType.AnimatorEvent, GameObject.Find('Hero'), entity, {})
        bridge:OnPlayCameraShake(AnimationEvent())
    )");
    auto* bridge = hero->GetComponent<LuaBridgeAnimatorEvent>();
    ASSERT_TRUE(bridge->shaking());
    Seconds(0.3f);
    EXPECT_FALSE(bridge->shaking());
    // The shake began at (1, 6, -9), so ending exactly here shows that it returned to cameraPos
    // and not to its starting point.
    EXPECT_EQ(cam->transform().position(), glm::vec3(0, 5, -10));

    // Without a battle camera the shake comes back to where the camera was.
    engine::DestroyImmediate(battle);
    cam->transform().SetPosition({2, 2, 2});
    // The same bridge shakes again, so it must not hold on to the rest position of the battle
    // camera that has just been destroyed.
    Run("bridge:OnPlayCameraShake(AnimationEvent())");
    Seconds(0.3f);
    EXPECT_FALSE(bridge->shaking());
    EXPECT_EQ(cam->transform().position(), glm::vec3(2, 2, 2));
    // Covers both shakes: their events leave intParameter at its default, so the camera moved
    // without any vibration.
    EXPECT_TRUE(platform_test::SdkCalls("vibrator").empty());
}

}  // namespace
