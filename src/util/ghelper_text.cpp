// GHelper's text operations: widths and cuts by display width, emoji filters,
// escapes. Scripts see strings as UTF-16 code units, so every rule counts units.
#include <cstdio>

#include "util/ghelper.h"
#include "util/utf16.h"

namespace {

bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
// Each unit counts by itself, so a character stored as a surrogate pair has width 4.
std::int32_t Width(char16_t unit) { return unit < 0x80 ? 1 : 2; }

}  // namespace

std::int32_t GHelper::GetStringLength(std::string_view str) {
    std::int32_t width = 0;
    for (char16_t unit : Utf8ToUtf16(str)) width += Width(unit);
    return width;
}

std::string GHelper::GetStringCut(std::string_view str, std::int32_t length) {
    if (str.empty()) return std::string(str);
    // Lengths below 3, zero and negative ones included, give a limit of 2, enough for one unit of
    // either width.
    const std::int32_t limit = length >= 3 ? length : 2;
    const std::u16string units = Utf8ToUtf16(str);
    std::int32_t width = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        width += Width(units[i]);
        if (width > limit) {
            // Unit i broke the limit, so the cut falls before it. If that would split a surrogate
            // pair, the first half goes too: a lone pair with limit 2 gives an empty string.
            size_t end = i;
            if (end > 0 && IsHighSurrogate(units[end - 1])) --end;
            return Utf16ToUtf8(std::u16string_view(units).substr(0, end));
        }
    }
    return std::string(str);
}

// A character beyond U+FFFF comes out as two escapes, one for each surrogate.
std::string GHelper::EncodeNonAsciiCharacters(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char16_t unit : Utf8ToUtf16(value)) {
        if (unit < 128) {
            out.push_back(static_cast<char>(unit));
            continue;
        }
        // Backslash, u, four digits and the NUL take 7 bytes, since a unit never exceeds 0xFFFF.
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(unit));
        out += escaped;
    }
    return out;
}

// Dropping surrogates removes the characters beyond U+FFFF; symbols below that, such as U+2600,
// stay.
std::string GHelper::FilterEmojiString(std::string_view value) {
    std::u16string kept;
    for (char16_t unit : Utf8ToUtf16(value)) {
        if (IsSurrogate(unit)) continue;
        kept.push_back(unit);
        // Percent signs are doubled, so "5%" becomes "5%%" and a second pass would double them
        // again.
        if (unit == u'%') kept.push_back(u'%');
    }
    return Utf16ToUtf8(kept);
}

bool GHelper::StringHasEmoji(std::string_view value) {
    for (char16_t unit : Utf8ToUtf16(value))
        if (IsSurrogate(unit)) return true;
    return false;
}

// 27 * 2048 is 0xD800, so the quotient is 27 exactly for 0xD800 to 0xDFFF. The unsigned cast turns
// negative values into large ones that fail the test.
bool GHelper::isEmojiCharacter(std::int32_t codePoint) { return static_cast<std::uint32_t>(codePoint) / 2048 == 27; }
