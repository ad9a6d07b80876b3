/*
 * Decides whether bytes may go on to libsndfile by decoding the Vorbis headers with libogg and
 * libvorbis. The bytes are copied into the sync state, which yields pages; pages of the first
 * stream feed the stream state, which yields packets, and libvorbis takes these until three have
 * decoded.
 */
#include "engine/audio/ogg_headers.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstring>
#include <limits>

namespace engine::audio {

namespace {

// Everything libogg and libvorbis hold for the check, released on every path.
struct HeaderReader {
    ogg_sync_state sync{};
    ogg_stream_state stream{};
    vorbis_info info{};
    vorbis_comment comment{};
    // Set once the first page has given the serial number; before that there is no stream state to
    // clear.
    bool streaming = false;

    HeaderReader() {
        ogg_sync_init(&sync);
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~HeaderReader() {
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
        if (streaming) ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
    }
    HeaderReader(const HeaderReader&) = delete;
    HeaderReader& operator=(const HeaderReader&) = delete;
};

bool IsVorbisHeader(const ogg_packet& p) {
    return p.bytes >= 7 && (p.packet[0] == 1 || p.packet[0] == 3 || p.packet[0] == 5) &&
           std::memcmp(p.packet + 1, "vorbis", 6) == 0;
}

}  // namespace

bool VorbisHeadersWhole(std::span<const uint8_t> bytes) {
    // Data without the Ogg mark, such as WAV, passes here without a check.
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) return true;
    // libogg takes sizes as long, which is 32 bits on some platforms.
    if (bytes.size() > size_t(std::numeric_limits<long>::max())) return false;
    HeaderReader r;
    char* buffer = ogg_sync_buffer(&r.sync, long(bytes.size()));
    if (!buffer) return false;
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&r.sync, long(bytes.size()));
    int headers = 0;
    ogg_page page;
    ogg_packet packet;
    // The bytes are all in already, so a result other than 1 (no whole page, or lost sync) ends
    // the search.
    while (headers < 3 && ogg_sync_pageout(&r.sync, &page) == 1) {
        if (!r.streaming) {
            ogg_stream_init(&r.stream, ogg_page_serialno(&page));
            r.streaming = true;
        }
        if (ogg_stream_pagein(&r.stream, &page) != 0) continue;  // a page of another stream
        while (headers < 3) {
            const int got = ogg_stream_packetout(&r.stream, &packet);
            // A packet can run over several pages: 0 asks for the next page, while a negative
            // result means a gap in the data.
            if (got == 0) break;
            if (got < 0) return false;
            // Another codec in Ogg (FLAC, Opus): libsndfile decides.
            if (headers == 0 && !IsVorbisHeader(packet)) return true;
            if (vorbis_synthesis_headerin(&r.info, &r.comment, &packet) != 0) return false;
            ++headers;
        }
    }
    return headers == 3;
}

}  // namespace engine::audio
