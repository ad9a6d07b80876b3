/*
 * Advances the sources along the unscaled clock and, while a recording is open, writes their sum
 * to a WAV file. Advance turns time into output frames and calls Mix in chunks; Mix has the
 * sources render into a shared buffer, or just move on when nothing is recorded. The state lives
 * in Output, fetched from the current Services, whose file StartRecording opens and StopRecording
 * closes.
 */
#include "engine/audio/audio_output.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/log.h"
#include "engine/services.h"

namespace engine {

namespace {

struct Output {
    int64_t clockFrames = 0;  // output frames the sources have advanced by
    SNDFILE* file = nullptr;
    std::string path;
    int64_t recorded = 0;
    bool failed = false;
    std::vector<float> buffer;
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() { AudioOutput::StopRecording(); }  // a recording ends with the run, its file complete
};
Output& Out() { return Services::Current().Get<Output>(); }

constexpr int32_t kChunk = 2048;

void Mix(int32_t frames) {
    Output& o = Out();
    auto& mixer = audio::Mixer::Get();
    float* dest = nullptr;
    if (o.file) {
        // Sources add into the buffer, so it must start at zero.
        o.buffer.assign(size_t(frames) * AudioOutput::kChannels, 0.0f);
        dest = o.buffer.data();
    }
    // Render may end voices, never sources: the list holds still.
    for (AudioSource* s : mixer.sources)
        if (s->hasVoices()) s->Render(dest, frames, AudioOutput::kSampleRate, mixer.listenerPaused, mixer.listenerVolume);
    if (!o.file) return;
    // Clamped after summing: sources at 0.8 and 0.7 give 1.5, which is written as 1.0.
    for (float& v : o.buffer) v = std::clamp(v, -1.0f, 1.0f);
    // failed stays set until the next recording starts, so the error is logged once and
    // StopRecording returns false.
    if (sf_writef_float(o.file, o.buffer.data(), frames) != frames && !o.failed) {
        o.failed = true;
        Log::Error("[AudioOutput] Writing " + o.path + " failed: " + sf_strerror(o.file));
    }
    o.recorded += frames;
}

}  // namespace

bool AudioOutput::StartRecording(const std::string& path) {
    // o.file is overwritten below, so an open recording has to be closed first or its handle would
    // be lost.
    if (isRecording()) StopRecording();
    Output& o = Out();
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = kChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    o.file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!o.file) {
        Log::Error("[AudioOutput] Cannot write " + path + ": " + sf_strerror(nullptr));
        return false;
    }
    o.path = path;
    o.recorded = 0;
    o.failed = false;
    return true;
}

bool AudioOutput::StopRecording() {
    Output& o = Out();
    if (!o.file) return false;
    const bool closed = sf_close(o.file) == 0;
    o.file = nullptr;
    if (!closed) Log::Error("[AudioOutput] Closing " + o.path + " failed");
    return closed && !o.failed;
}

bool AudioOutput::isRecording() { return Out().file != nullptr; }
int64_t AudioOutput::recordedFrames() { return Out().recorded; }

void AudioOutput::Advance(double unscaledTime) {
    Output& o = Out();
    // Rounding the absolute time, not each step, keeps rounding errors from adding up. From a
    // clock at 0, 0.1 s gives 4800 frames, mixed as 2048, 2048 and 704; a time at or before the
    // clock mixes nothing.
    const int64_t target = std::llround(unscaledTime * kSampleRate);
    while (o.clockFrames < target) {
        const int32_t n = int32_t(std::min<int64_t>(kChunk, target - o.clockFrames));
        Mix(n);
        o.clockFrames += n;
    }
}

}  // namespace engine
