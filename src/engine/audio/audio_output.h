#pragma once
// The mix of every audio source. Headless there is no device; a recording writes
// the mix of the run to a WAV file (16-bit PCM, stereo, 48000 Hz) as the frames
// go, at the game's unscaled time, so its length is the time the recording ran.
#include <cstdint>
#include <string>

namespace engine {

class AudioOutput final {
public:
    static constexpr int32_t kSampleRate = 48000;
    static constexpr int32_t kChannels = 2;

    // Starts writing the mix to `path` (replacing it). False with one error line
    // when it cannot be opened; a recording in progress is finished first.
    static bool StartRecording(const std::string& path);
    // Finishes the file. True when a recording was written without error.
    static bool StopRecording();
    static bool isRecording();
    // Output frames written so far.
    static int64_t recordedFrames();

    // Called by the frame loop at the start of a frame: renders the time since the
    // last call on the unscaled clock.
    static void Advance(double unscaledTime);
};

}  // namespace engine
