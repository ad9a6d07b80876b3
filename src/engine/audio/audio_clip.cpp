/*
 * Turns encoded bytes or raw float samples into AudioClip objects. Both loaders end in Open, which
 * checks Ogg headers and lets libsndfile read the bytes through the Mem callbacks; Decode then
 * checks the shape and copies the samples out. Create and CreateHeld build clips from samples
 * instead. When no clip can be made, an error line is logged and null returned, so callers must
 * test the result.
 */
#include "engine/audio/audio_clip.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/ogg_headers.h"
#include "engine/log.h"
#include "engine/services.h"

namespace engine {

namespace {

// What a clip may hold: damaged headers must not make us allocate without bound.
constexpr int kMaxChannels = 8;
constexpr int kMaxRate = 192000;
constexpr sf_count_t kMaxSeconds = 600;

// A read position over bytes owned by the caller, who must keep them alive until the SNDFILE is
// closed. The callbacks keep pos within 0..bytes.size().
struct MemoryFile {
    std::span<const uint8_t> bytes;
    sf_count_t pos = 0;
};

sf_count_t MemLength(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size()); }
// A target before the start or past the end returns -1 and leaves pos alone; the end itself is
// allowed. With 100 bytes, SEEK_END and -20 give 80.
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? sf_count_t(m->bytes.size()) : 0;
    const sf_count_t next = base + offset;
    if (next < 0 || next > sf_count_t(m->bytes.size())) return -1;
    m->pos = next;
    return m->pos;
}
// Hands out what is left when less than count remains: at pos 90 of 100 a request for 32 copies
// 10, and at the end the result is 0.
sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const sf_count_t n = std::clamp<sf_count_t>(sf_count_t(m->bytes.size()) - m->pos, 0, count);
    if (n > 0) std::memcpy(ptr, m->bytes.data() + m->pos, size_t(n));
    m->pos += n;
    return n;
}
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

// Takes over the handle and closes it whether or not a clip comes out. A null file means the open
// failed, so the reason is asked of sf_strerror without a handle.
std::shared_ptr<AudioClip> Decode(SNDFILE* file, const SF_INFO& info, const std::string& name, const std::string& origin) {
    if (!file) {
        Log::Error("[AudioClip] " + origin + " cannot be read: " + sf_strerror(nullptr));
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip;
    // These numbers come from the file's header, so they are checked before they size the
    // allocation.
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1 || info.samplerate > kMaxRate ||
        info.frames < 0 || info.frames > kMaxSeconds * info.samplerate) {
        Log::Error("[AudioClip] " + origin + ": unsupported shape (" + std::to_string(info.channels) + " channels, " +
                   std::to_string(info.samplerate) + " Hz, " + std::to_string(info.frames) + " frames)");
    } else {
        std::vector<float> data(size_t(info.frames) * size_t(info.channels));
        // A truncated file can give fewer frames than its header promised; the clip is then cut to
        // what was read, not padded with silence. got counts frames, hence the multiplication by
        // channels.
        const sf_count_t got = sf_readf_float(file, data.data(), info.frames);
        data.resize(size_t(std::max<sf_count_t>(got, 0)) * size_t(info.channels));
        clip = std::make_shared<AudioClip>(name, info.channels, info.samplerate, std::move(data));
    }
    sf_close(file);
    return clip;
}

// "sounds/hit.wav" gives "hit" and "a.b.ogg" gives "a.b"; a leading dot does not count as an
// extension, so ".wav" stays ".wav".
std::string BaseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    auto dot = file.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

}  // namespace

AudioClip::AudioClip(std::string name, int32_t channels, int32_t frequency, std::vector<float> data)
    : Asset(std::move(name)), channels_(channels), frequency_(frequency), data_(std::move(data)) {}

namespace {

std::shared_ptr<AudioClip> Open(std::span<const uint8_t> bytes, const std::string& name, const std::string& origin) {
    if (!audio::VorbisHeadersWhole(bytes)) {
        Log::Error("[AudioClip] " + origin + " cannot be read: damaged Ogg Vorbis headers");
        return nullptr;
    }
    MemoryFile mem{bytes};
    SF_VIRTUAL_IO io{&MemLength, &MemSeek, &MemRead, &MemWrite, &MemTell};
    // The format field must be zero when libsndfile opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &mem);
    return Decode(file, info, name, origin);
}

}  // namespace

// Read whole, so the Ogg headers are checked as for bytes.
std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("[AudioClip] " + path + " cannot be read: no such file");
        return nullptr;
    }
    // The extra parentheses keep this from parsing as a function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Open(bytes, BaseName(path), path);
}

std::shared_ptr<AudioClip> AudioClip::LoadFromMemory(std::span<const uint8_t> bytes, const std::string& name) {
    return Open(bytes, name, name);
}

namespace {
// The clips scripts made: theirs until the run ends.
struct HeldClips {
    std::vector<std::shared_ptr<AudioClip>> clips;
};
std::vector<std::shared_ptr<AudioClip>>& Held() { return Services::Current().Get<HeldClips>().clips; }
}  // namespace

std::shared_ptr<AudioClip> AudioClip::CreateHeld(const std::string& name, int32_t lengthSamples, int32_t channels,
                                                 int32_t frequency) {
    // Checked before the vector below is sized, since a negative length would turn huge as size_t.
    // The frequency is left to Create.
    if (lengthSamples < 0 || lengthSamples > kMaxSeconds * kMaxRate || channels < 1 || channels > kMaxChannels) {
        Log::Error("[AudioClip] Create " + name + ": bad shape (" + std::to_string(lengthSamples) + " samples, " +
                   std::to_string(channels) + " channels)");
        return nullptr;
    }
    auto clip = Create(name, channels, frequency, std::vector<float>(size_t(lengthSamples) * size_t(channels)));
    if (clip) Held().push_back(clip);
    return clip;
}

// Offsets count frames while the span counts floats. In a stereo clip of 100 frames, offset 90
// starts at float 180, so of 40 samples 20 are copied. Offset 100 is accepted and copies nothing.
bool AudioClip::SetData(std::span<const float> samples, int32_t offsetSamples) {
    if (offsetSamples < 0 || offsetSamples > this->samples()) {
        Log::Error("[AudioClip] SetData " + GetName() + ": offset " + std::to_string(offsetSamples) + " is outside the clip");
        return false;
    }
    const size_t start = size_t(offsetSamples) * size_t(channels_);
    const size_t n = std::min(samples.size(), data_.size() - start);
    std::copy_n(samples.begin(), n, data_.begin() + std::ptrdiff_t(start));
    return true;
}

std::shared_ptr<AudioClip> AudioClip::Create(const std::string& name, int32_t channels, int32_t frequency,
                                             std::vector<float> samples) {
    // Channels are tested first so the remainder cannot divide by zero. Samples must form whole
    // frames: 7 samples for 2 channels are refused, while none at all makes an empty clip.
    if (channels < 1 || channels > kMaxChannels || frequency < 1 || frequency > kMaxRate ||
        samples.size() % size_t(channels) != 0) {
        Log::Error("[AudioClip] Create " + name + ": bad shape (" + std::to_string(channels) + " channels, " +
                   std::to_string(frequency) + " Hz, " + std::to_string(samples.size()) + " samples)");
        return nullptr;
    }
    return std::make_shared<AudioClip>(name, channels, frequency, std::move(samples));
}

}  // namespace engine

namespace engine {

void RegisterAudioClip() {
    // Loads by type name ("AudioClip") find the type from the start.
    AssetType::Know<AudioClip>();
}
}  // namespace engine
