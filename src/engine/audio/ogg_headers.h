#pragma once
// Whether the Vorbis headers of an Ogg stream are whole, checked before the
// bytes reach libsndfile: its reader leaks the codec set-up of every stream whose
// headers it fails to read, so damaged files are refused here first.
#include <cstdint>
#include <span>

namespace engine::audio {

// False only for an Ogg Vorbis stream (or bytes starting like one) whose three
// header packets are missing or do not decode; other data is left to libsndfile.
bool VorbisHeadersWhole(std::span<const uint8_t> bytes);

}  // namespace engine::audio
