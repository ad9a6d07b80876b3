#include "scripting/lua_json_utf8.h"

#include <cstdint>
#include <cstring>

// Whole-text UTF-8 check (shortest forms, no surrogates, at most U+10FFFF).
// One pass with an ASCII fast path is cheaper than the reader's per-character
// validation; bytes outside strings would be syntax errors anyway.
bool IsValidUtf8(const unsigned char* s, size_t n) {
    size_t i = 0;
    while (i < n) {
        while (i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, s + i, 8);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i == n) break;
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        unsigned char low = 0x80, high = 0xBF;  // range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (n - i < length || s[i + 1] < low || s[i + 1] > high) return false;
        for (size_t k = 2; k < length; ++k)
            if ((s[i + k] & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

bool HasEncodedSurrogate(const unsigned char* s, size_t n) {
    for (const void* hit = std::memchr(s, 0xED, n); hit; ) {
        const auto* p = static_cast<const unsigned char*>(hit);
        const size_t at = static_cast<size_t>(p - s);
        if (at + 1 < n && p[1] >= 0xA0) return true;
        hit = std::memchr(p + 1, 0xED, n - at - 1);
    }
    return false;
}
