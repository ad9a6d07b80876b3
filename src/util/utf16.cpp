/*
 * Converts text between UTF-8 and UTF-16, putting U+FFFD in place of ill-formed input instead of
 * failing. The decoder takes a length from the lead byte, checks the bytes after it and hands the
 * finished code point to Append, which splits large values into surrogates. The encoder joins
 * surrogate pairs back into one code point and passes it to AppendUtf8. Neither direction keeps
 * state between calls.
 */
#include "util/utf16.h"

#include <cstdint>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Allowed range of the second byte of a sequence led by `lead` (Unicode table 3-7).
void SecondByteRange(unsigned char lead, unsigned char& lo, unsigned char& hi) {
    lo = 0x80;
    hi = 0xBF;
    if (lead == 0xE0) lo = 0xA0;        // no overlong three-byte forms
    else if (lead == 0xED) hi = 0x9F;   // no encoded surrogates
    else if (lead == 0xF0) lo = 0x90;   // no overlong four-byte forms
    else if (lead == 0xF4) hi = 0x8F;   // nothing above U+10FFFF
}

// U+1F600 leaves 0xF600 after the subtraction: the upper ten bits, 0x3D, give 0xD83D and the lower
// ten, 0x200, give 0xDE00.
void Append(std::u16string& out, std::uint32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // No sequence yields more UTF-16 units than it has bytes, so this reservation is enough.
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int length = 0;
        std::uint32_t cp = 0;
        // C0 and C1 are left out because they could only begin overlong forms.
        if (lead >= 0xC2 && lead <= 0xDF) { length = 2; cp = lead & 0x1F; }
        else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; cp = lead & 0x0F; }
        else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; cp = lead & 0x07; }
        if (length == 0) {  // continuation byte or a lead that can never start a sequence
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        unsigned char lo, hi;
        SecondByteRange(lead, lo, hi);
        std::size_t j = i + 1;
        int taken = 1;
        bool complete = true;
        for (; taken < length; ++taken, ++j) {
            // The bounds test comes first, so a sequence cut off by the end of the text never
            // reads past it.
            const bool inRange = j < n && (taken == 1 ? (p[j] >= lo && p[j] <= hi) : IsContinuation(p[j]));
            if (!inRange) { complete = false; break; }
            cp = (cp << 6) | (p[j] & 0x3F);
        }
        if (complete) Append(out, cp);
        else out.push_back(kReplacement);  // the maximal subpart read so far counts once
        // The byte that broke a sequence is not consumed but looked at again as a lead: E2 82 41
        // gives U+FFFD, then "A".
        i = j;
    }
    return out;
}

namespace {

// U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        if (IsHigh(u) && i + 1 < utf16.size() && IsLow(utf16[i + 1])) {
            AppendUtf8(out, 0x10000 + ((std::uint32_t(u) - 0xD800) << 10) + (std::uint32_t(utf16[i + 1]) - 0xDC00));
            // Skips the low surrogate already used in the pair.
            ++i;
        } else if (IsHigh(u) || IsLow(u)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}
