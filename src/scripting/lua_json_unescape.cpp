// Backslash escapes -> the characters they stand for. Escaped code points are
// written as UTF-8; a malformed escape keeps the character after the backslash.
#include <cstdint>

#include "scripting/lua_json.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads exactly `digits` hexadecimal digits at text[pos]; -1 if there are fewer.
long ReadHex(std::string_view text, size_t pos, int digits) {
    // Checking the whole span first keeps the loop inside the text; -1 can't be confused with a
    // value, since parsed digits never give a negative one.
    if (pos + digits > text.size()) return -1;
    long value = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = HexDigit(text[pos + i]);
        if (d < 0) return -1;
        value = value * 16 + d;
    }
    return value;
}

// The callers keep cp at or below 0x10FFFF and replace surrogates beforehand, so neither is
// checked here. U+20AC takes the third branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Both tests take a long so that ReadHex's -1 can be passed straight in and counts as neither
// half.
bool IsHighSurrogate(long u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(long u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string LuaJson::UnEscape(std::string_view text) {
    std::string out;
    // No escape yields more bytes than it occupies (\xE9 is four characters in, two bytes out), so
    // this one reservation is enough.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i++];
        if (c != '\\' || i == text.size()) {  // a trailing backslash stays
            out += c;
            continue;
        }
        const char e = text[i++];
        switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        case 'a': out += '\a'; break;
        case 'e': out += '\x1B'; break;
        case 'b': out += '\b'; break;
        case 'x': {
            const long value = ReadHex(text, i, 2);
            // i still points just after the letter, so the characters that failed to parse are
            // read again as ordinary text: \xZ1 gives xZ1.
            if (value < 0) { out += e; break; }
            // The value is a code point, not a raw byte: \xE9 appends C3 A9.
            AppendUtf8(out, static_cast<uint32_t>(value));
            i += 2;
            break;
        }
        case 'u': {
            long unit = ReadHex(text, i, 4);
            if (unit < 0) { out += e; break; }
            i += 4;
            // Escaped UTF-16: a surrogate pair is one code point, a lone half U+FFFD.
            if (IsHighSurrogate(unit) && i + 6 <= text.size() && text[i] == '\\' && text[i + 1] == 'u') {
                const long low = ReadHex(text, i + 2, 4);
                if (IsLowSurrogate(low)) {
                    AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                    i += 6;
                    break;
                }
            }
            if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) unit = 0xFFFD;
            AppendUtf8(out, static_cast<uint32_t>(unit));
            break;
        }
        case 'c': {
            // \cX: the control character of the letter (or @[\]^_), \cA = 1.
            if (i == text.size()) { out += e; break; }
            char x = text[i];
            if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
            if (x < '@' || x > '_') { out += e; break; }
            // \c[ gives 0x5B - 0x40 = 0x1B, and \c@ a NUL byte, which the string holds like any
            // other.
            out += static_cast<char>(x - '@');
            ++i;
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                // Up to three octal digits, one byte's worth.
                int value = e - '0';
                // The first digit is already in value, so at most two more are taken: \1018 is A
                // followed by a plain 8.
                for (int n = 1; n < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++n)
                    value = value * 8 + (text[i++] - '0');
                // Three digits can reach 511; the mask keeps the low eight bits, so \400 becomes
                // 0.
                AppendUtf8(out, static_cast<uint32_t>(value & 0xFF));
            } else {
                // Quotes, slashes and the backslash itself come through here, as do unknown
                // letters; only the leading backslash is dropped.
                out += e;
            }
        }
    }
    return out;
}
