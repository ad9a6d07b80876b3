// The one Base64 decoder: whole groups of four, padding only at the end, and
// the bytes the padding stands for trimmed. GHelper answers the same.
#include "util/base64.h"

#include <gtest/gtest.h>

#include "util/ghelper.h"

namespace {

struct Base64Case {
    std::string_view text;
    std::optional<std::string> bytes;  // nothing: refused
};

const Base64Case kCases[] = {
    {"", std::string()},
    {"QQ==", std::string("A")},
    {"QUI=", std::string("AB")},
    {"QUJD", std::string("ABC")},
    {"QUJDQUJD", std::string("ABCABC")},
    {"AA==", std::string(1, '\0')},
    {"+/+/", std::string("\xfb\xff\xbf", 3)},
    {"QUJDQ===", std::nullopt},  // three '=': was "ABC@"
    {"====", std::nullopt},      // padding alone: was one NUL byte
    {"Q===", std::nullopt},
    {"=QUJ", std::nullopt},
    {"QU=D", std::nullopt},
    {"QQ==QUJD", std::nullopt},  // padding inside
    {"QUJ", std::nullopt},       // not whole groups
    {"QUJDQ", std::nullopt},
    {"QUJ-", std::nullopt},  // URL-safe alphabet
    {"QUJ_", std::nullopt},
    {"QU D", std::nullopt},  // white space
    {"QUJD\n", std::nullopt},
    {std::string_view("QUJ\0", 4), std::nullopt},
};

TEST(Base64, DecodesStrictly) {
    for (const Base64Case& c : kCases) {
        const std::string_view text = c.text;
        const auto bytes = util::DecodeBase64(text);
        ASSERT_EQ(bytes.has_value(), c.bytes.has_value()) << '"' << text << '"';
        if (bytes) {
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), *c.bytes) << text;
        }
        EXPECT_EQ(GHelper::DecodeBase64(text), bytes) << text;
    }
}

TEST(Base64, EncodingRoundTrips) {
    for (const Base64Case& c : kCases) {
        if (!c.bytes) continue;
        const std::vector<std::uint8_t> raw(c.bytes->begin(), c.bytes->end());
        const std::string text = util::EncodeBase64(raw);
        EXPECT_EQ(util::DecodeBase64(text), raw) << text;
    }
    EXPECT_EQ(util::EncodeBase64(std::vector<std::uint8_t>{'A', 'B', 'C', 'A'}), "QUJDQQ==");
}

}  // namespace
