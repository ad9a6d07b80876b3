/*
 * Turns a Range header and a file size into inclusive first and last offsets. ParseByteRange
 * strips the unit, splits the rest at the first dash and parses each side with ParseNumber. Syntax
 * problems end in the whole file, and only a well-formed range outside the file is unsatisfiable.
 */
#include "serve/byte_range.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace serve {
namespace {

// The limit of 18 digits keeps each accepted number below the int64_t maximum, which has 19, so
// the arithmetic on it cannot overflow.
bool ParseNumber(std::string_view text, int64_t& out) {
    // Digits only: from_chars would take a sign ("bytes=--1").
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

ByteRange ParseByteRange(std::string_view header, int64_t size) {
    // For an empty file last is -1, which makes length() 0.
    ByteRange whole{ByteRange::Kind::Whole, 0, size - 1};
    header = Trim(header);
    // The unit is case-insensitive (RFC 9110 14.1).
    constexpr std::string_view prefix = "bytes=";
    if (header.size() < prefix.size() ||
        !std::equal(prefix.begin(), prefix.end(), header.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        return whole;
    std::string_view range = Trim(header.substr(prefix.size()));
    if (range.find(',') != std::string_view::npos) return whole;
    size_t dash = range.find('-');
    if (dash == std::string_view::npos) return whole;
    std::string_view from = Trim(range.substr(0, dash));
    std::string_view to = Trim(range.substr(dash + 1));
    ByteRange unsatisfiable{ByteRange::Kind::Unsatisfiable, 0, -1};
    int64_t first = 0;
    int64_t last = size - 1;
    if (from.empty()) {  // suffix: the last N bytes
        int64_t suffix = 0;
        if (!ParseNumber(to, suffix)) return whole;
        if (suffix == 0 || size == 0) return unsatisfiable;
        // With size 1000, "bytes=-200" gives 800 to 999, and "bytes=-5000" is held at 0 and gives
        // the entire file as a partial range.
        first = std::max<int64_t>(0, size - suffix);
    } else {
        if (!ParseNumber(from, first)) return whole;
        if (!to.empty()) {
            // A reversed range such as "bytes=5-2" counts as malformed, so this is tested before
            // last is clipped to the file.
            if (!ParseNumber(to, last) || last < first) return whole;
            last = std::min(last, size - 1);
        }
        // Also catches each start offset on an empty file, as 0 >= 0.
        if (first >= size) return unsatisfiable;
    }
    return {ByteRange::Kind::Partial, first, last};
}

}  // namespace serve
