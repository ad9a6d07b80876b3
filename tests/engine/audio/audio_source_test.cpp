// Audio sources on the unscaled clock: play, one-shot, stop, pause, loop, time,
// pitch, the listener's pause; and the recorded mix of a run.
#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/audio_source.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "support/test_env.h"
#include "audio_fixture.h"
#include "engine/engine_fixture.h"

namespace {

using engine::AudioClip;
using engine::AudioListener;
using engine::AudioOutput;
using engine::AudioSource;
using engine::GameObject;

class Audio : public engine_test::EngineTest {
protected:
    std::shared_ptr<AudioClip> Clip(float seconds, int rate = 8000) {
        return AudioClip::Create("tone", 1, rate, audio_test::Sine(rate, 1, seconds));
    }
    AudioSource* Source(std::shared_ptr<AudioClip> clip) {
        auto go = GameObject::Create("sound");
        auto* s = go->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        return s;
    }
};

TEST_F(Audio, PlayRunsForTheClipOnUnscaledTime) {
    auto* s = Source(Clip(0.5f));
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    engine::Time::SetTimeScale(0.0f);  // audio does not slow down with the game
    engine::Engine::Step(0.1f);  // played between frames: from the clock's 0
    EXPECT_NEAR(s->time(), 0.1f, 1e-3f);
    for (int i = 0; i < 3; ++i) engine::Engine::Step(0.1f);
    EXPECT_TRUE(s->isPlaying());  // 0.4 s in
    engine::Engine::Step(0.1f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
}

TEST_F(Audio, LoopPitchSeekPauseAndStop) {
    auto* s = Source(Clip(0.5f));
    s->loop = true;
    s->SetPitch(2.0f);
    s->Play();
    for (int i = 0; i < 3; ++i) engine::Engine::Step(0.1f);  // 0.3 s at double speed
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.1f, 1e-3f);  // 0.6 into a 0.5 s loop
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    engine::Engine::Step(0.2f);
    EXPECT_NEAR(s->time(), 0.1f, 1e-3f);
    s->UnPause();
    s->SetTime(0.4f);
    EXPECT_NEAR(s->time(), 0.4f, 1e-3f);
    s->SetTime(9.0f);  // clamped to the clip
    EXPECT_NEAR(s->time(), 0.5f, 1e-3f);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    s->SetVolume(3.0f);
    EXPECT_EQ(s->volume(), 1.0f);
}

TEST_F(Audio, OneShotsOverlapAndStopEndsThem) {
    auto* s = Source(nullptr);
    s->PlayOneShot(Clip(0.3f));
    s->PlayOneShot(Clip(0.6f));
    for (int i = 0; i < 4; ++i) engine::Engine::Step(0.1f);
    EXPECT_TRUE(s->isPlaying());  // the longer one
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(Audio, ListenerPauseHoldsAllButThoseThatIgnoreIt) {
    auto* held = Source(Clip(1.0f));
    auto* free = Source(Clip(1.0f));
    free->ignoreListenerPause = true;
    held->Play();
    free->Play();
    AudioListener::SetPause(true);
    engine::Engine::Step(0.3f);
    EXPECT_EQ(held->time(), 0.0f);
    EXPECT_NEAR(free->time(), 0.3f, 1e-3f);
    AudioListener::SetPause(false);
    engine::Engine::Step(0.2f);
    EXPECT_NEAR(held->time(), 0.2f, 1e-3f);
}

TEST_F(Audio, DisabledSourcesFallSilentAndCannotPlay) {
    testing_support::LogCapture log;
    auto* s = Source(Clip(1.0f));
    s->playOnAwake = false;
    s->Play();
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log.Contains("cannot play a disabled audio source"));
    s->gameObject()->SetActive(true);
    EXPECT_FALSE(s->isPlaying());  // play on awake is off
    s->playOnAwake = true;
    s->gameObject()->SetActive(false);
    s->gameObject()->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
}

// The mix of a run: as long as the run, sound where a source played, silence elsewhere.
TEST_F(Audio, RecordedMixMatchesTheRun) {
    testing_support::TempDir dir;
    const std::string path = (dir / "run.wav").string();
    ASSERT_TRUE(AudioOutput::StartRecording(path));
    auto* shot = Source(Clip(0.25f, 22050));
    auto* muted = Source(Clip(2.0f));
    muted->mute = true;
    muted->Play();
    // 40 frames of 0.05 s: a 0.25 s shot played in the frame at 0.5 s and a
    // one-shot of 0.25 s in the frame at 1.5 s.
    for (int frame = 1; frame <= 40; ++frame) {
        engine::Engine::Step(0.05f);
        if (frame == 10) shot->Play();
        if (frame == 30) shot->PlayOneShot(Clip(0.25f));
    }
    ASSERT_TRUE(AudioOutput::StopRecording());
    const auto wav = audio_test::ReadWav(path);
    ASSERT_TRUE(wav.ok);
    EXPECT_EQ(wav.info.samplerate, AudioOutput::kSampleRate);
    EXPECT_EQ(wav.info.channels, 2);
    const int64_t rate = AudioOutput::kSampleRate;
    EXPECT_EQ(wav.info.frames, 2 * rate);  // the run's 2 s
    auto at = [rate](double s) { return int64_t(std::llround(s * double(rate))); };
    EXPECT_EQ(audio_test::Peak(wav, 0, at(0.5)), 0.0f);
    EXPECT_GT(audio_test::Peak(wav, at(0.5), at(0.75)), 0.4f);
    EXPECT_GT(audio_test::Peak(wav, at(0.5), at(0.52)), 0.4f);  // from its first frame
    EXPECT_EQ(audio_test::Peak(wav, at(0.76), at(1.5)), 0.0f);
    EXPECT_GT(audio_test::Peak(wav, at(1.5), at(1.75)), 0.4f);
    EXPECT_EQ(audio_test::Peak(wav, at(1.76), at(2.0)), 0.0f);
}

TEST_F(Audio, RecordingToABadPathFails) {
    testing_support::LogCapture log;
    EXPECT_FALSE(AudioOutput::StartRecording("/nonexistent-folder/x/run.wav"));
    EXPECT_FALSE(AudioOutput::isRecording());
    EXPECT_EQ(log.Errors().size(), 1u);
}

}  // namespace
