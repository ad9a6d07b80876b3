#include "util/utf16.h"

#include <gtest/gtest.h>

namespace {

struct Utf16Case {
    const char* name;
    std::string utf8;
    std::u16string expected;
};

TEST(Utf8ToUtf16, DecodesAndReplacesIllFormedSequences) {
    const Utf16Case cases[] = {
        {"ascii", "ab", u"ab"},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"three bytes", "\xE4\xB8\xAD", u"\u4E2D"},
        {"four bytes to a surrogate pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"largest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"stray continuation", "\x80" "a", u"\xFFFD" "a"},
        {"overlong two-byte form", "\xC0\xAF", u"\xFFFD\xFFFD"},
        {"overlong three-byte form", "\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"truncated at the end", "a\xE4\xB8", u"a\xFFFD"},
        {"truncated before ascii", "\xF0\x9F" "a", u"\xFFFD" "a"},
        {"invalid lead bytes", "\xFE\xFF", u"\xFFFD\xFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.expected) << c.name;
}

}  // namespace
