#include "util/format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// The shortest text that reads back as the same value (float or double).
template <class T>
std::string Shortest(T v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    // Render exponents the way the invariant culture does: 1E-05, 1E+20.
    auto e = s.find('e');
    if (e != std::string::npos) s[e] = 'E';
    return s;
}

std::string Fixed(double v, int decimals) {
    if (!std::isfinite(v)) return Shortest(v);  // "NaN", never the C library's "-nan"
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return Shortest(v);
    std::string s(buf, r.ptr);
    // "-0.00" reads as "0.00" in the invariant culture... keep the sign only when non-zero.
    if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

std::string Group(const std::string& fixed) {
    std::string sign, digits = fixed, frac;
    if (!digits.empty() && digits[0] == '-') { sign = "-"; digits.erase(0, 1); }
    auto dot = digits.find('.');
    if (dot != std::string::npos) { frac = digits.substr(dot); digits.resize(dot); }
    std::string out;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        int left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return sign + out + frac;
}

bool IsNumber(const FormatArg::Value& v) { return !std::holds_alternative<std::string>(v) && !std::holds_alternative<bool>(v); }

double AsDouble(const FormatArg::Value& v) {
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
std::string Custom(double v, std::string_view specifier) {
    std::string_view intPart = specifier, fracPart;
    auto dot = specifier.find('.');
    if (dot != std::string_view::npos) { intPart = specifier.substr(0, dot); fracPart = specifier.substr(dot + 1); }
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
    std::string s = Fixed(v, maxDecimals);
    if (maxDecimals > minDecimals) {  // drop optional trailing zeros
        auto d = s.find('.');
        std::size_t keep = d + 1 + minDecimals;
        while (s.size() > keep && s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // Leading zeros of the integer part.
    bool neg = !s.empty() && s[0] == '-';
    std::string body = neg ? s.substr(1) : s;
    auto d = body.find('.');
    std::string ip = d == std::string::npos ? body : body.substr(0, d);
    std::string rest = d == std::string::npos ? "" : body.substr(d);
    if (ip == "0" && minInt == 0) ip.clear();
    while (static_cast<int>(ip.size()) < minInt) ip.insert(ip.begin(), '0');
    std::string out = (neg ? "-" : "") + ip + rest;
    if (grouping) out = Group(out);
    if (out.empty() || out == "-") out = "0";
    return out;
}

}  // namespace

std::string FormatArg::Render(std::string_view specifier) const {
    if (specifier.empty() || !IsNumber(value_)) return Plain(value_);
    char kind = specifier[0];
    bool standard = std::isalpha(static_cast<unsigned char>(kind)) &&
                    specifier.find_first_not_of("0123456789", 1) == std::string_view::npos;
    if (!standard) return Custom(AsDouble(value_), specifier);
    int precision = -1;
    if (specifier.size() > 1) precision = std::atoi(std::string(specifier.substr(1)).c_str());
    double d = AsDouble(value_);
    switch (kind) {
        case 'F': case 'f': return Fixed(d, precision < 0 ? 2 : precision);
        case 'N': case 'n': return Group(Fixed(d, precision < 0 ? 2 : precision));
        case 'P': case 'p': return Group(Fixed(d * 100, precision < 0 ? 2 : precision)) + " %";
        case 'D': case 'd': {
            if (!IsIntegral(value_)) break;
            std::string s = Plain(value_);
            bool neg = s[0] == '-';
            if (neg) s.erase(0, 1);
            while (static_cast<int>(s.size()) < precision) s.insert(s.begin(), '0');
            return (neg ? "-" : "") + s;
        }
        case 'X': case 'x': {
            if (!IsIntegral(value_)) break;
            std::uint64_t u = std::holds_alternative<std::int64_t>(value_)
                                  ? static_cast<std::uint64_t>(std::get<std::int64_t>(value_))
                                  : std::get<std::uint64_t>(value_);
            if (std::holds_alternative<std::int64_t>(value_) && std::get<std::int64_t>(value_) >= INT32_MIN &&
                std::get<std::int64_t>(value_) < 0)
                u &= 0xFFFFFFFFu;  // a negative 32-bit value shows its 32-bit pattern
            char buf[32];
            auto r = std::to_chars(buf, buf + sizeof buf, u, 16);
            std::string s(buf, r.ptr);
            if (kind == 'X') for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            while (static_cast<int>(s.size()) < precision) s.insert(s.begin(), '0');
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
            i += (i + 1 < format.size() && format[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') { out += c; ++i; continue; }
        if (i + 1 < format.size() && format[i + 1] == '{') { out += '{'; i += 2; continue; }
        auto close = format.find('}', i);
        if (close == std::string_view::npos) { out.append(format.substr(i)); break; }
        std::string_view item = format.substr(i + 1, close - i - 1);
        std::string_view specifier;
        if (auto colon = item.find(':'); colon != std::string_view::npos) {
            specifier = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int width = 0;
        if (auto comma = item.find(','); comma != std::string_view::npos) {
            std::from_chars(item.data() + comma + 1, item.data() + item.size(), width);
            item = item.substr(0, comma);
        }
        std::size_t index = 0;
        auto r = std::from_chars(item.data(), item.data() + item.size(), index);
        if (r.ec != std::errc() || r.ptr != item.data() + item.size() || index >= args.size()) {
            out.append(format.substr(i, close - i + 1));  // not a valid item: keep it visible
        } else {
            std::string text = args[index].Render(specifier);
            std::size_t pad = static_cast<std::size_t>(std::abs(width));
            if (text.size() < pad) {
                if (width > 0) text.insert(0, pad - text.size(), ' ');
                else text.append(pad - text.size(), ' ');
            }
            out += text;
        }
        i = close + 1;
    }
    return out;
}
