#include "scripting/lua_json_number.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr double kTwoPow63 = 9223372036854775808.0;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal exponent of the first significant digit (1.5e3 -> 3, 0.002 -> -3) of a
// nonzero number text; saturates far beyond any double's range.
int64_t LeadingExponent(std::string_view text) {
    size_t i = text.starts_with('-') ? 1 : 0;
    int64_t magnitude = 0;
    bool significant = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        if (text[i] != '0') significant = true;
        if (significant) ++magnitude;
    }
    if (significant) --magnitude;  // digits before the point, less one
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && IsDigit(text[i]); ++i) {
            if (significant) continue;
            --magnitude;
            if (text[i] != '0') significant = true;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        int64_t exponent = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i) exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

JsonNumber FromDouble(double d) {
    // "3.0" and "1e2" are integral values: they become integers.
    if (d >= -kTwoPow63 && d < kTwoPow63) {
        const auto i = static_cast<int64_t>(d);
        if (static_cast<double>(i) == d) return {JsonNumber::Kind::Integer, i, 0};
    }
    return {JsonNumber::Kind::Float, 0, d};
}

}  // namespace

JsonNumber ConvertJsonNumber(std::string_view text) {
    const char* first = text.data();
    const char* last = first + text.size();
    const bool integral = text.find_first_of(".eE") == std::string_view::npos;
    if (integral) {
        int64_t i = 0;
        const auto [end, ec] = std::from_chars(first, last, i);
        if (ec == std::errc() && end == last) return {JsonNumber::Kind::Integer, i, 0};
    }
    double d = 0;
    const auto [end, ec] = std::from_chars(first, last, d);
    if (ec == std::errc::result_out_of_range) {
        if (LeadingExponent(text) > 0) return {JsonNumber::Kind::OutOfRange, 0, 0};
        return FromDouble(0.0);  // below the smallest subnormal: zero, which has no fraction (an integer)
    } else if (ec != std::errc() || end != last) {
        return {JsonNumber::Kind::OutOfRange, 0, 0};  // not reached for texts the reader accepted
    }
    // Beyond 64 bits an integer text stays a float, however integral the double is.
    if (integral) return {JsonNumber::Kind::Float, 0, d};
    return FromDouble(d);
}
