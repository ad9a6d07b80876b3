/*
 * Makes a known sine signal, writes it to a sound file, and reads a file back to measure its
 * loudest sample. Samples are interleaved floats, so a buffer holds frames times channels values.
 * Sine feeds WriteSound or a clip directly, while ReadWav feeds Peak, whose result means something
 * only when `ok` is set.
 */
#pragma once
// Sound files written with libsndfile for the audio tests, and reading a WAV back.
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

namespace audio_test {

// A sine of `seconds` at 440 Hz, `channels` equal channels.
inline std::vector<float> Sine(int rate, int channels, float seconds, float amplitude = 0.5f) {
    // Rounded, because float seconds times rate can land just below a whole number and truncation
    // would then lose a frame.
    const int frames = int(std::lround(seconds * float(rate)));
    std::vector<float> out(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            out[size_t(i) * size_t(channels) + size_t(c)] = amplitude * std::sin(2.0f * 3.14159265f * 440.0f * float(i) / float(rate));
    return out;
}

inline bool WriteSound(const std::string& path, int format, int rate, int channels, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const sf_count_t frames = sf_count_t(samples.size()) / channels;
    const bool ok = sf_writef_float(f, samples.data(), frames) == frames;
    // The close comes first in the condition, so the file is closed even after a short write, and
    // a failing close counts as failure too.
    return sf_close(f) == 0 && ok;
}

struct Wav {
    // Zeroed because libsndfile requires the format field to be 0 when it opens a file for
    // reading.
    SF_INFO info{};
    std::vector<float> samples;  // interleaved
    bool ok = false;
};

inline Wav ReadWav(const std::string& path) {
    Wav w;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &w.info);
    if (!f) return w;
    w.samples.resize(size_t(w.info.frames) * size_t(w.info.channels));
    w.ok = sf_readf_float(f, w.samples.data(), w.info.frames) == w.info.frames;
    sf_close(f);
    return w;
}

// The loudest sample of frames [from, to).
inline float Peak(const Wav& w, int64_t from, int64_t to) {
    float peak = 0;
    // Clamps in frames, then scales to samples: stereo frames [2, 4) are samples 4 to 7. An empty
    // range gives 0.
    for (int64_t i = std::max<int64_t>(from, 0) * w.info.channels; i < std::min<int64_t>(to, w.info.frames) * w.info.channels; ++i)
        peak = std::max(peak, std::abs(w.samples[size_t(i)]));
    return peak;
}

}  // namespace audio_test
