/*
 * Renders composite format strings. FormatList copies literal text and, for an item in braces,
 * parses index, width and specifier and calls Render on the chosen argument. Render handles the
 * standard letters itself and hands other specifiers to Custom as patterns. Both take their
 * decimals from Fixed, which rounds a string of decimal digits from DigitsOf rather than a binary
 * value, and Group then inserts commas into the finished text. The only shared state is the
 * enumeration namer, consulted when an argument is built from an enumeration, not when it is
 * rendered.
 */
#include "util/format.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

// Format strings come with localization texts in content releases: widths,
// precisions and pattern digits are capped, so one item cannot build megabytes.
constexpr int kMaxWidth = 1024;
constexpr int kMaxPrecision = 99;

// A decimal count such as a width or a precision, saturated at `cap` (and -cap).
int CappedNumber(std::string_view text, int cap) {
    std::int64_t n = 0;
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Clamping at every digit keeps n * 10 from overflowing however long the text is. Parsing
        // stops at the first character that is not a digit, so text without leading digits gives
        // 0.
        n = std::min<std::int64_t>(n * 10 + (c - '0'), cap);
    }
    return static_cast<int>(negative ? -n : n);
}

void PadLeft(std::string& s, int length, char fill) {
    // A length of zero or less adds nothing, so Render can pass its "not given" precision of -1
    // straight in.
    if (static_cast<int>(s.size()) < length) s.insert(0, static_cast<std::size_t>(length) - s.size(), fill);
}

// The shortest text that reads back as the same value (float or double).
template <class T>
std::string Shortest(T v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // Without a format argument to_chars picks the shorter of fixed and scientific notation, and
    // it ignores the C locale.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    // Render exponents the way the invariant culture does: 1E-05, 1E+20.
    auto e = s.find('e');
    if (e != std::string::npos) s[e] = 'E';
    return s;
}

// A number as decimal digits d1 d2 d3 ... with the decimal point after `point` of them.
struct Digits {
    bool negative = false;
    std::string digits;
    // Zero or negative for small values: 0.00123 has digits starting 123 and point -2.
    int point = 0;
};

// Doubles are taken to 15 significant digits and floats to 7 before rounding, the
// precision the en-US culture formats them with; integers keep every digit.
Digits DigitsOf(const FormatArg::Value& v) {
    Digits d;
    if (auto p = std::get_if<std::int64_t>(&v)) {
        d.negative = *p < 0;
        // Negates in unsigned arithmetic because the lowest int64 has no positive counterpart;
        // this gives its magnitude, 2^63, without overflow.
        std::uint64_t m = d.negative ? 0 - static_cast<std::uint64_t>(*p) : static_cast<std::uint64_t>(*p);
        d.digits = std::to_string(m);
    } else if (auto u = std::get_if<std::uint64_t>(&v)) {
        d.digits = std::to_string(*u);
    } else {
        char buf[64];
        std::to_chars_result r{};
        // Scientific notation puts one digit before the point, so 6 and 14 decimals give the 7 and
        // 15 significant digits. The value must be finite, which Fixed checks before it calls.
        if (auto f = std::get_if<float>(&v)) r = std::to_chars(buf, buf + sizeof buf, *f, std::chars_format::scientific, 6);
        else r = std::to_chars(buf, buf + sizeof buf, std::get<double>(v), std::chars_format::scientific, 14);
        std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
        if (!s.empty() && s[0] == '-') { d.negative = true; s.remove_prefix(1); }
        auto e = s.find('e');
        for (char c : s.substr(0, e)) if (c != '.') d.digits += c;
        // The exponent counts from the first digit, hence the + 1: 1234.5 is written with e+03 and
        // gets point 4.
        d.point = std::atoi(std::string(s.substr(e + 1)).c_str()) + 1;
        return d;
    }
    d.point = static_cast<int>(d.digits.size());
    return d;
}

// Fixed-point text with `decimals` decimals, rounded half away from zero.
std::string Fixed(const FormatArg::Value& v, int decimals) {
    decimals = std::clamp(decimals, 0, kMaxPrecision);
    if (auto f = std::get_if<float>(&v); f && !std::isfinite(*f)) return Shortest(*f);
    if (auto f = std::get_if<double>(&v); f && !std::isfinite(*f)) return Shortest(*f);
    Digits d = DigitsOf(v);
    if (d.point < 1) {  // leading zeros, so the integer part has a digit
        // 0.05 arrives as 5000... with point -1; two zeros in front make it 005000... with point
        // 1, so the slices below start at valid positions.
        d.digits.insert(0, static_cast<std::size_t>(1 - d.point), '0');
        d.point = 1;
    }
    std::size_t keep = static_cast<std::size_t>(d.point + decimals);
    if (d.digits.size() > keep) {
        // Looks only at the first dropped digit. 2.675 to 2 decimals has digits 2675000..., so the
        // 5 rounds it up to 2.68 even though the stored double lies slightly below 2.675.
        bool up = d.digits[keep] >= '5';
        d.digits.resize(keep);
        // Carries leftward through nines and stops at the first digit that can be raised.
        for (std::size_t i = keep; up && i-- > 0;) {
            if (d.digits[i] == '9') d.digits[i] = '0';
            else { ++d.digits[i]; up = false; }
        }
        // The carry ran past the first digit: 9.99 to 1 decimal goes from 99 to 00, then to 100
        // with point 2, which reads 10.0.
        if (up) { d.digits.insert(d.digits.begin(), '1'); ++d.point; }
    }
    // Pads with zeros when there were fewer digits than asked for: the integer 5 with 2 decimals
    // becomes 500, then 5.00.
    d.digits.resize(static_cast<std::size_t>(d.point + decimals), '0');
    std::string ip = d.digits.substr(0, static_cast<std::size_t>(d.point));
    std::size_t nz = ip.find_first_not_of('0');
    ip = nz == std::string::npos ? "0" : ip.substr(nz);
    std::string s = ip;
    if (decimals > 0) s += "." + d.digits.substr(static_cast<std::size_t>(d.point));
    // "-0.00" reads as "0.00" in the invariant culture: keep the sign only when non-zero.
    if (d.negative && s.find_first_not_of("0.") != std::string::npos) s.insert(0, "-");
    return s;
}

std::string Group(const std::string& fixed) {
    std::string sign, digits = fixed, frac;
    // Sign and fraction are set aside so that only integer digits are counted for the commas.
    if (!digits.empty() && digits[0] == '-') { sign = "-"; digits.erase(0, 1); }
    auto dot = digits.find('.');
    if (dot != std::string::npos) { frac = digits.substr(dot); digits.resize(dot); }
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        int left = n - 1 - i;
        // Counts the digits still to come, so groups form from the right: 1234567 gets commas with
        // 6 and 3 left, giving 1,234,567.
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return sign + out + frac;
}

// Text and booleans are not numbers here, so Render ignores their specifier.
bool IsNumber(const FormatArg::Value& v) { return !std::holds_alternative<std::string>(v) && !std::holds_alternative<bool>(v); }

double AsDouble(const FormatArg::Value& v) {
    // Integers beyond 2^53 may lose low digits here; only the percent format takes this route.
    if (auto p = std::get_if<std::int64_t>(&v)) return static_cast<double>(*p);
    if (auto p = std::get_if<std::uint64_t>(&v)) return static_cast<double>(*p);
    if (auto p = std::get_if<double>(&v)) return *p;
    if (auto p = std::get_if<float>(&v)) return *p;
    return 0;
}

bool IsIntegral(const FormatArg::Value& v) {
    return std::holds_alternative<std::int64_t>(v) || std::holds_alternative<std::uint64_t>(v);
}

std::string Plain(const FormatArg::Value& v) {
    if (auto p = std::get_if<std::int64_t>(&v)) return std::to_string(*p);
    if (auto p = std::get_if<std::uint64_t>(&v)) return std::to_string(*p);
    if (auto p = std::get_if<double>(&v)) return Shortest(*p);
    if (auto p = std::get_if<float>(&v)) return Shortest(*p);
    if (auto p = std::get_if<bool>(&v)) return *p ? "True" : "False";
    return std::get<std::string>(v);
}

// Custom numeric pattern such as "0.0", "0.00", "#,##0.##", "000".
std::string Custom(const FormatArg::Value& v, std::string_view specifier) {
    std::string_view intPart = specifier, fracPart;
    auto dot = specifier.find('.');
    if (dot != std::string_view::npos) { intPart = specifier.substr(0, dot); fracPart = specifier.substr(dot + 1); }
    // The pattern is reduced to counts: "#,##0.##" gives 0 to 2 decimals, at least 1 integer digit
    // and grouping, so 1234.5 becomes 1234.50, then 1234.5, then 1,234.5.
    int minDecimals = 0, maxDecimals = 0;
    for (char c : fracPart) {
        if (c == '0') { ++minDecimals; ++maxDecimals; }
        else if (c == '#') ++maxDecimals;
    }
    int minInt = 0;
    bool grouping = false;
    for (char c : intPart) {
        if (c == '0') ++minInt;
        else if (c == ',') grouping = true;
    }
    minDecimals = std::min(minDecimals, kMaxPrecision);
    maxDecimals = std::min(maxDecimals, kMaxPrecision);
    minInt = std::min(minInt, kMaxWidth);
    std::string s = Fixed(v, maxDecimals);
    if (auto d = s.find('.'); d != std::string::npos && maxDecimals > minDecimals) {  // drop optional trailing zeros
        // Trimming stops here, so the decimals demanded by '0' survive: 1.50 with pattern "0.0#"
        // ends as 1.5, and 2.00 as 2.0.
        std::size_t keep = d + 1 + minDecimals;
        while (s.size() > keep && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // Leading zeros of the integer part.
    bool neg = !s.empty() && s[0] == '-';
    std::string body = neg ? s.substr(1) : s;
    auto d = body.find('.');
    std::string ip = d == std::string::npos ? body : body.substr(0, d);
    std::string rest = d == std::string::npos ? "" : body.substr(d);
    // A pattern without '0' before the point shows no lone zero there: 0.5 with "#.##" gives .5.
    if (ip == "0" && minInt == 0) ip.clear();
    PadLeft(ip, minInt, '0');
    std::string out = (neg ? "-" : "") + ip + rest;
    // Runs after the zero padding so that the added zeros are grouped too: 12 with "0,000" gives
    // 0,012.
    if (grouping) out = Group(out);
    // Zero with a pattern such as "#.##" has lost every digit by now and would otherwise print
    // nothing.
    if (out.empty() || out == "-") out = "0";
    return out;
}

// Atomic so that the namer can be set while other threads build arguments.
std::atomic<EnumNamer> g_enumNamer{nullptr};

}  // namespace

void SetEnumNamer(EnumNamer namer) { g_enumNamer = namer; }

const std::string* FormatArg::EnumName(std::type_index type, std::int64_t value) {
    // Loaded once, so the null test and the call see the same pointer. Until a namer is set the
    // result is null and the argument keeps its number.
    EnumNamer namer = g_enumNamer.load();
    return namer ? namer(type, value) : nullptr;
}

std::string FormatArg::Render(std::string_view specifier) const {
    if (specifier.empty() || !IsNumber(value_)) return Plain(value_);
    char kind = specifier[0];
    // One letter followed by nothing but digits, as in "F2", is a standard format; anything else,
    // such as "0.00", is a pattern.
    bool standard = std::isalpha(static_cast<unsigned char>(kind)) &&
                    specifier.find_first_not_of("0123456789", 1) == std::string_view::npos;
    if (!standard) return Custom(value_, specifier);
    // -1 means no precision was given: F, N and P then use 2 decimals, while D and X add no
    // padding.
    int precision = -1;
    if (specifier.size() > 1) precision = CappedNumber(specifier.substr(1), kMaxPrecision);
    switch (kind) {
        case 'F': case 'f': return Fixed(value_, precision < 0 ? 2 : precision);
        case 'N': case 'n': return Group(Fixed(value_, precision < 0 ? 2 : precision));
        case 'P': case 'p': {
            // A float stays a float so that DigitsOf still takes it to 7 digits; widened to
            // double, its binary error would show up within the 15.
            Value hundredfold = std::holds_alternative<float>(value_) ? Value(std::get<float>(value_) * 100.0f)
                                                                      : Value(AsDouble(value_) * 100);
            return Group(Fixed(hundredfold, precision < 0 ? 2 : precision)) + " %";
        }
        case 'D': case 'd': {
            // Values with a fraction type fall through to the plain rendering below; the same
            // holds for X.
            if (!IsIntegral(value_)) break;
            std::string s = Plain(value_);
            bool neg = s[0] == '-';
            // The sign is taken off first so that precision counts digits only: -5 with D3 gives
            // -005.
            if (neg) s.erase(0, 1);
            PadLeft(s, precision, '0');
            return (neg ? "-" : "") + s;
        }
        case 'X': case 'x': {
            if (!IsIntegral(value_)) break;
            std::uint64_t u = std::holds_alternative<std::int64_t>(value_)
                                  ? static_cast<std::uint64_t>(std::get<std::int64_t>(value_))
                                  : std::get<std::uint64_t>(value_);
            // The argument's original width is not stored, so the value decides: -1 gives FFFFFFFF
            // whatever its type was, while anything below INT32_MIN keeps its 64-bit pattern.
            if (std::holds_alternative<std::int64_t>(value_) && std::get<std::int64_t>(value_) >= INT32_MIN &&
                std::get<std::int64_t>(value_) < 0)
                u &= 0xFFFFFFFFu;  // a negative 32-bit value shows its 32-bit pattern
            char buf[32];
            auto r = std::to_chars(buf, buf + sizeof buf, u, 16);
            std::string s(buf, r.ptr);
            if (kind == 'X') for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            PadLeft(s, precision, '0');
            return s;
        }
        case 'G': case 'g': return Plain(value_);
        default: break;
    }
    return Plain(value_);
}

std::string FormatList(std::string_view format, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    std::size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c == '}') {
            out += '}';
            // A doubled brace yields one, and a single stray one is copied as it stands.
            i += (i + 1 < format.size() && format[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') { out += c; ++i; continue; }
        if (i + 1 < format.size() && format[i + 1] == '{') { out += '{'; i += 2; continue; }
        // The first closing brace ends the item, so a specifier cannot contain one.
        auto close = format.find('}', i);
        // With no closing brace left, the rest is copied unchanged and the scan ends.
        if (close == std::string_view::npos) { out.append(format.substr(i)); break; }
        std::string_view item = format.substr(i + 1, close - i - 1);
        std::string_view specifier;
        // The colon must be split off before the comma is looked for; otherwise the comma in
        // "{0:#,##0}" would be read as the start of a width.
        if (auto colon = item.find(':'); colon != std::string_view::npos) {
            specifier = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int width = 0;
        if (auto comma = item.find(','); comma != std::string_view::npos) {
            width = CappedNumber(item.substr(comma + 1), kMaxWidth);
            item = item.substr(0, comma);
        }
        std::size_t index = 0;
        auto r = std::from_chars(item.data(), item.data() + item.size(), index);
        // The index must be digits from end to end, so "{}", "{ 0}" and "{name}" fail here, as
        // does an index past the last argument.
        if (r.ec != std::errc() || r.ptr != item.data() + item.size() || index >= args.size()) {
            out.append(format.substr(i, close - i + 1));  // not a valid item: keep it visible
        } else {
            std::string text = args[index].Render(specifier);
            const std::size_t pad = static_cast<std::size_t>(width < 0 ? -width : width);
            if (text.size() < pad) {
                // A positive width aligns right and a negative one left: "{0,-8}" with abc appends
                // five spaces. Longer text is never cut.
                if (width > 0) text.insert(0, pad - text.size(), ' ');
                else text.append(pad - text.size(), ' ');
            }
            out += text;
        }
        // Continues behind the item in the format string, so braces inside an argument's text are
        // not interpreted.
        i = close + 1;
    }
    return out;
}
