// Audio clips from WAV and Ogg Vorbis files and from bytes; damaged input.
#include <gtest/gtest.h>

#include <malloc.h>

#include <fstream>

#include "engine/assets/asset_decode.h"
#include "engine/audio/audio_clip.h"
#include "support/test_env.h"
#include "audio_fixture.h"

namespace {

using engine::AudioClip;

// One sound to write and load back. `format` joins a libsndfile container with a sample encoding,
// as sf_open expects it for writing.
struct FileCase {
    const char* file;
    int format;
    int rate;
    int channels;
};

TEST(AudioClipLoad, WavAndOggGiveLengthChannelsAndRate) {
    testing_support::TempDir dir;
    // The rows cover integer samples, float samples and lossy compression, with a different rate
    // in each, so a loader that assumed one fixed rate would fail.
    const FileCase cases[] = {
        {"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1},
        {"stereo.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 2},
        {"music.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (dir / c.file).string();
        ASSERT_TRUE(audio_test::WriteSound(path, c.format, c.rate, c.channels, audio_test::Sine(c.rate, c.channels, 1.5f)));
        auto clip = AudioClip::LoadFromFile(path);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_NEAR(clip->length(), 1.5f, 1e-3f);
        // The clip is named after the file up to its first dot: "mono.wav" gives "mono".
        EXPECT_EQ(clip->GetName(), std::string(c.file).substr(0, std::string(c.file).find('.')));
        // The sound survives: the peak of the sine is near 0.5.
        float peak = 0;
        // Sine uses an amplitude of 0.5. The tolerance of 0.02 leaves room for Vorbis, which does
        // not return the exact samples.
        for (float v : clip->data()) peak = std::max(peak, std::abs(v));
        EXPECT_NEAR(peak, 0.5f, 0.02f);
    }
}

TEST(AudioClipLoad, BytesThroughTheAssetLayer) {
    testing_support::TempDir dir;
    const std::string path = (dir / "shot.wav").string();
    ASSERT_TRUE(audio_test::WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, audio_test::Sine(16000, 1, 0.25f)));
    const std::string bytes = testing_support::ReadFile(path);
    // The asset layer gets only a path and bytes and returns a general asset, so the cast checks
    // that it chose an audio clip. The name drops both folder and extension.
    auto asset = engine::assets::DecodeAsset("Audio/shot.wav", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    auto clip = std::dynamic_pointer_cast<AudioClip>(asset);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetName(), "shot");
    // 16000 frames a second for 0.25 s in one channel make 4000 samples.
    EXPECT_EQ(clip->samples(), 4000);
}

TEST(AudioClipLoad, DamagedOrMissingFilesAreOneErrorAndNull) {
    testing_support::TempDir dir;
    testing_support::LogCapture log;
    EXPECT_EQ(AudioClip::LoadFromFile((dir / "missing.wav").string()), nullptr);
    const std::string junk = "RIFF\x10\0\0\0WAVEjunkjunkjunk";
    std::vector<uint8_t> bytes(junk.begin(), junk.end());
    EXPECT_EQ(AudioClip::LoadFromMemory(bytes, "junk"), nullptr);
    EXPECT_EQ(AudioClip::LoadFromMemory({}, "empty"), nullptr);
    // Three samples in two channels would be one and a half frames.
    EXPECT_EQ(AudioClip::Create("bad", 2, 44100, {0.1f, 0.2f, 0.3f}), nullptr);  // not whole frames
    EXPECT_EQ(AudioClip::Create("bad", 0, 44100, {}), nullptr);
    // Five calls have failed so far: one from a file, two from memory and two through Create. Each
    // must log exactly one error.
    EXPECT_EQ(log.Errors().size(), 5u);
    // The valid counterpart: two samples in two channels are one whole frame.
    ASSERT_NE(AudioClip::Create("ok", 2, 8000, {0.1f, 0.2f}), nullptr);
}

// libsndfile leaks the codec set-up of an Ogg stream whose headers it cannot read:
// such streams are refused before it sees them, each load one error and no growth.
TEST(AudioClipLoad, DamagedOggHeadersAreRefusedWithoutGrowingTheHeap) {
    testing_support::TempDir dir;
    const std::string path = (dir / "tone.ogg").string();
    ASSERT_TRUE(
        audio_test::WriteSound(path, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, audio_test::Sine(22050, 1, 1.0f)));
    const std::string whole = testing_support::ReadFile(path);
    struct Case {
        const char* name;
        size_t keep;  // bytes kept of the file
    };
    for (const Case c : {Case{"half", whole.size() / 2}, Case{"first page", 200}, Case{"magic only", 4}}) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + std::ptrdiff_t(c.keep));
        testing_support::LogCapture log;
        EXPECT_EQ(AudioClip::LoadFromMemory(bytes, "tone"), nullptr);  // the first may set up the libraries
        const size_t before = mallinfo2().uordblks;
        for (int i = 0; i < 20; ++i) EXPECT_EQ(AudioClip::LoadFromMemory(bytes, "tone"), nullptr);
        const size_t after = mallinfo2().uordblks;
        EXPECT_LT(after, before + 4096);  // the log lines kept by the capture; a leak was 5.8 KB a load
        EXPECT_EQ(log.Errors().size(), 21u);
    }
    // A whole stream still plays, from bytes and from its file.
    EXPECT_NE(AudioClip::LoadFromMemory(std::vector<uint8_t>(whole.begin(), whole.end()), "tone"), nullptr);
    EXPECT_NE(AudioClip::LoadFromFile(path), nullptr);
}

}  // namespace
