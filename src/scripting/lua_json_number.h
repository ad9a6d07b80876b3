#pragma once
// Exact conversion of JSON number texts for the Lua decoder.
#include <cstdint>
#include <string_view>

struct JsonNumber {
    enum class Kind { Integer, Float, OutOfRange };
    Kind kind = Kind::Integer;
    int64_t integer = 0;
    double real = 0;
};

// `text` is a number the JSON reader accepted. An integer text that fits 64 bits
// is that integer; any other text is the nearest double (an integral one within
// 64 bits becomes an integer, as "3.0" does), a value too small for a double is
// the integer zero and one too large is OutOfRange.
JsonNumber ConvertJsonNumber(std::string_view text);
