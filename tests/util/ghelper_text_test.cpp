// Display widths, cuts, emoji filters and escapes, counted in UTF-16 code units.
#include <gtest/gtest.h>

#include "support/lua_test.h"
#include "util/ghelper.h"

namespace {

const std::string kZhong = "\xE4\xB8\xAD";  // 中
const std::string kWen = "\xE6\x96\x87";    // 文
const std::string kGrin = "\xF0\x9F\x98\x80";  // U+1F600, a surrogate pair

// The count goes by UTF-16 units. é and 中 are one unit each and count 2; the emoji is two units
// and counts 4.
TEST(GHelperText, WidthCountsWideUnitsTwice) {
    EXPECT_EQ(GHelper::GetStringLength(""), 0);
    EXPECT_EQ(GHelper::GetStringLength("ab" + kZhong), 4);
    EXPECT_EQ(GHelper::GetStringLength(kGrin), 4);
    EXPECT_EQ(GHelper::GetStringLength("\xC3\xA9"), 2);  // é is one unit, two UTF-8 bytes
}

// In "ab中文" at limit 4, a and b use 2, 中 reaches 4 and 文 would make 6. For "a" and an emoji at
// limit 3, the first half of the pair would still fit, but the cut goes back to "a".
TEST(GHelperText, CutKeepsTheLongestFittingPrefix) {
    struct Case {
        const char* name;
        std::string text;
        int length;
        std::string expected;
    };
    const Case cases[] = {
        {"limit 4 keeps one wide character", "ab" + kZhong + kWen, 4, "ab" + kZhong},
        {"length 1 is a limit of 2", "ab" + kZhong + kWen, 1, "ab"},
        {"fits: unchanged", "ab" + kZhong, 4, "ab" + kZhong},
        {"empty stays empty", "", 5, ""},
        {"exact fit at 3", "abc", 3, "abc"},
        {"one over at 3", "abcd", 3, "abc"},
        {"never half a surrogate pair", "a" + kGrin, 3, "a"},
        {"a whole pair fits", "a" + kGrin + "b", 5, "a" + kGrin},
    };
    for (const auto& c : cases) EXPECT_EQ(GHelper::GetStringCut(c.text, c.length), c.expected) << c.name;
}

TEST(GHelperText, EmojiFilterDropsSurrogatesAndDoublesPercent) {
    EXPECT_EQ(GHelper::FilterEmojiString("50%"), "50%%");
    EXPECT_EQ(GHelper::FilterEmojiString("a" + kGrin + kZhong), "a" + kZhong);
    EXPECT_TRUE(GHelper::StringHasEmoji("x" + kGrin));
    EXPECT_FALSE(GHelper::StringHasEmoji("x" + kZhong));
    // The range D800 to DFFF includes both ends; the values just outside it are no emoji.
    EXPECT_TRUE(GHelper::isEmojiCharacter(0xD800));
    EXPECT_TRUE(GHelper::isEmojiCharacter(0xDFFF));
    EXPECT_FALSE(GHelper::isEmojiCharacter(0xD7FF));
    EXPECT_FALSE(GHelper::isEmojiCharacter(0xE000));
    EXPECT_FALSE(GHelper::isEmojiCharacter(-1));
}

// Each unit gets its own escape with four lower-case hex digits, so U+1F600 gives two.
TEST(GHelperText, EncodeEscapesEveryNonAsciiUnit) {
    EXPECT_EQ(GHelper::EncodeNonAsciiCharacters("\xC3\xA9"), "\\u00e9");
    EXPECT_EQ(GHelper::EncodeNonAsciiCharacters("a" + kGrin), "a\\ud83d\\ude00");
}

class GHelperTextLua : public testing_support::LuaTest {};

TEST_F(GHelperTextLua, NilReadsAsEmpty) {
    EXPECT_EQ(Eval<int>("GHelper.GetStringLength(nil)"), 0);
    // A cut hands nil back as nil, while the length of nil is 0.
    EXPECT_TRUE(Eval<bool>("GHelper.GetStringCut(nil, 3) == nil"));
    EXPECT_EQ(Eval<std::string>("GHelper.FilterEmojiString('5%')"), "5%%");
}

}  // namespace
