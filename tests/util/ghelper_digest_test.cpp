/*
 * Checks the digests of GHelper and, for some of them, that ResHelper gives the same values, then
 * the hex conversions. The digests read text differently: HashString works on UTF-16 units, Md5Sum
 * on the UTF-8 bytes, and CrcHash on one byte per UTF-16 unit. File checksums are compared with
 * Crc32::Compute over the same bytes in memory. LogCapture collects the log, so failures can be
 * checked for how many errors they report.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_env.h"
#include "util/crc32.h"
#include "util/ghelper.h"
#include "util/res_helper.h"

namespace {

using testing_support::LogCapture;
using testing_support::TempDir;

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

struct HashCase {
    const char* name;
    std::string input;
    std::int32_t expected;
};

// Text is decoded to UTF-16 before hashing, so malformed UTF-8 does not fail: it hashes like the
// same text with U+FFFD in place of the bad bytes. Two different broken strings can therefore
// share a hash.
TEST(GHelperDigest, HashStringOverUtf16CodeUnits) {
    const HashCase cases[] = {
        {"ascii", "abc", 440920331},
        {"empty", "", 18652613},
        {"BMP character as one 16-bit unit", "\xE4\xB8\xAD", 677484088},            // U+4E2D
        {"astral character as a surrogate pair", "\xF0\x9F\x98\x80", 1261552824},  // U+1F600
        {"stray continuation byte becomes U+FFFD", "a\x80" "b", 960907699},
        {"truncated sequence becomes one U+FFFD", "\xE4\xB8", 2007932456},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GHelper::HashString(c.input), c.expected) << c.name;
        EXPECT_EQ(ResHelper::HashString(c.input), c.expected) << c.name;
    }
    // C0 and AF can never appear in UTF-8: two replacement characters.
    EXPECT_EQ(GHelper::HashString("a\xC0\xAF"), GHelper::HashString("a\xEF\xBF\xBD\xEF\xBF\xBD"));
    // The result type is signed, but the hash is expected at zero or above.
    EXPECT_GE(GHelper::HashString("any text at all \xF0\x9F\x98\x80"), 0);
}

TEST(GHelperDigest, Md5SumIsLowercaseHexOfTheUtf8Bytes) {
    EXPECT_EQ(GHelper::Md5Sum(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(GHelper::Md5Sum("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(GHelper::Md5Sum("\xE4\xB8\xAD"), "aed1dfbc31703955e64806b799b67645");
    const auto bytes = Bytes("abc");
    // The overload for bytes and the one for text must agree when the text is the same bytes.
    EXPECT_EQ(GHelper::Md5Sum(std::span<const std::uint8_t>(bytes)), GHelper::Md5Sum("abc"));
    EXPECT_EQ(ResHelper::Md5Sum("abc"), GHelper::Md5Sum("abc"));
}

// Each unit outside ASCII counts as one question mark, so texts that differ only in such
// characters, unit for unit, have the same CRC. The overload for bytes hashes them as they are.
TEST(GHelperDigest, CrcHashOfTextCountsNonAsciiUnitsAsQuestionMarks) {
    EXPECT_EQ(GHelper::CrcHash("abc"), 891568578u);
    EXPECT_EQ(GHelper::CrcHash("123456789"), 0xCBF43926u);
    EXPECT_EQ(GHelper::CrcHash(""), 0u);
    EXPECT_EQ(GHelper::CrcHash("a\xC3\xA9" "b"), GHelper::CrcHash("a?b"));       // U+00E9: one unit
    EXPECT_EQ(GHelper::CrcHash("\xF0\x9F\x98\x80"), GHelper::CrcHash("??"));     // two units
    const auto bytes = Bytes("abc");
    EXPECT_EQ(GHelper::CrcHash(std::span<const std::uint8_t>(bytes)), 891568578u);
    EXPECT_EQ(ResHelper::CrcHash("abc"), 891568578u);
}

TEST(GHelperDigest, FileChecksumMatchesTheBytes) {
    TempDir dir;
    LogCapture log;
    EXPECT_EQ(GHelper::ComputeFileChecksum(dir.Write("abc", "abc").string()), 891568578u);
    EXPECT_EQ(ResHelper::ComputeFileChecksum((dir / "abc").string()), 891568578u);
    // An empty file has the checksum 0, which the Try form keeps apart from no checksum.
    EXPECT_EQ(GHelper::TryComputeFileChecksum(dir.Write("empty", "").string()), std::optional<std::uint32_t>(0u));

    // Larger than one read chunk, so the running register crosses reads.
    std::string big(3 * 1024 * 1024 + 17, '\0');
    // Adding i >> 9 makes the pattern repeat after 131072 bytes instead of 256, so more mistakes
    // in joining reads would show. The odd 17 bytes at the end leave a partly filled last read.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + (i >> 9));
    const auto bigPath = dir.Write("big", big).string();
    EXPECT_EQ(GHelper::ComputeFileChecksum(bigPath), Crc32::Compute(Bytes(big)));
    EXPECT_TRUE(log.Errors().empty());
}

// Large files are checksummed in pieces by several threads and combined: every
// size around the piece and threshold boundaries gives the CRC of the bytes.
TEST(GHelperDigest, LargeFileChecksumCombinesPiecesExactly) {
    TempDir dir;
    LogCapture log;
    constexpr std::size_t kMiB = 1024 * 1024;
    std::string bytes(21 * kMiB + 12345, '\0');
    // The start must not be zero: shifts and XORs would then give zero for ever. A fixed start
    // gives the same bytes on each run.
    std::uint32_t x = 2463534242u;
    for (auto& c : bytes) {
        // The numbers do not repeat over this length, so pieces combined in the wrong order would
        // change the CRC.
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x);
    }
    // One byte below, at and above 8 MiB, then 16 MiB, then a length that does not divide evenly.
    for (std::size_t size : {8 * kMiB - 1, 8 * kMiB, 8 * kMiB + 1, 16 * kMiB, bytes.size()}) {
        const std::string content = bytes.substr(0, size);
        const auto path = dir.Write("large", content).string();
        // The expected value comes from one pass over the memory, with no combining step. A
        // missing checksum also fails this comparison.
        EXPECT_EQ(GHelper::TryComputeFileChecksum(path), Crc32::Compute(Bytes(content))) << size;
    }
    EXPECT_TRUE(log.Errors().empty());
}

TEST(GHelperDigest, MissingFileIsOneErrorAndNoChecksum) {
    TempDir dir;
    LogCapture log;
    const auto missing = (dir / "missing").string();
    // The plain form returns 0 on failure, which is also the checksum of an empty file; callers
    // that must tell the two apart need the Try form.
    EXPECT_EQ(GHelper::ComputeFileChecksum(missing), 0u);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(GHelper::TryComputeFileChecksum(missing), std::nullopt);
    EXPECT_EQ(GHelper::TryComputeFileChecksum(dir.str()), std::nullopt) << "a folder has no checksum";
    // A failure leaves later checksums untouched.
    EXPECT_EQ(GHelper::ComputeFileChecksum(dir.Write("abc", "abc").string()), 891568578u);
}

// The third argument is the index after the last byte, not a count: 1, 2 gives the single byte FF.
// Each byte is followed by a space, the last one too.
TEST(GHelperHex, ByteArrayToHexStringUsesAnEndIndex) {
    const std::vector<std::uint8_t> bytes{0x0A, 0xFF};
    EXPECT_EQ(GHelper::ByteArrayToHexString(bytes, 0, 2), "0A FF ");
    EXPECT_EQ(GHelper::ByteArrayToHexString(bytes, 1, 2), "FF ");
    EXPECT_EQ(GHelper::ByteArrayToHexString(bytes, 2, 2), "");
    // A start at or after the end is an empty range and gives an empty string.
    EXPECT_EQ(GHelper::ByteArrayToHexString(bytes, 2, 1), "");
    LogCapture log;
    // A range that leaves the array is not cut to fit: it logs an error and gives an empty string.
    EXPECT_EQ(GHelper::ByteArrayToHexString(bytes, 0, 3), "");
    EXPECT_EQ(GHelper::ByteArrayToHexString(bytes, -1, 2), "");
    EXPECT_EQ(log.Errors().size(), 2u);
}

TEST(GHelperHex, HexStringToByteArrayAcceptsBothCasesAndRejectsTheRest) {
    using Result = std::optional<std::vector<std::uint8_t>>;
    EXPECT_EQ(GHelper::HexStringToByteArray("0aFf10"), Result({0x0A, 0xFF, 0x10}));
    EXPECT_EQ(GHelper::HexStringToByteArray("0AfF10"), Result({0x0A, 0xFF, 0x10}));
    // Empty text is valid and gives an empty array, not a null result.
    EXPECT_EQ(GHelper::HexStringToByteArray(""), Result(std::vector<std::uint8_t>{}));
    LogCapture log;
    // An odd length, a letter past f, a space and a sign are refused. The spaced output of
    // ByteArrayToHexString therefore cannot be read back by this method.
    for (const char* bad : {"abc", "0g", "0A FF", "-1"}) {
        EXPECT_EQ(GHelper::HexStringToByteArray(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(log.Errors().size(), 4u);
}

}  // namespace
