#pragma once
// UTF-8 checks shared by the JSON decoder and encoder.
#include <cstddef>

// Shortest forms only, no surrogates, at most U+10FFFF.
bool IsValidUtf8(const unsigned char* s, size_t n);
// Whether the bytes hold a surrogate code point written as UTF-8 (ED A0..BF ..).
bool HasEncodedSurrogate(const unsigned char* s, size_t n);
