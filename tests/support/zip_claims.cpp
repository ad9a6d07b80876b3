/*
 * Changes the uncompressed size a ZIP archive in memory declares for one entry, leaving its data
 * as it was. The format states that size in both the local header and the central directory, so
 * both are patched.
 */
#include "support/zip_claims.h"

#include <gtest/gtest.h>

namespace testing_support {

namespace {

// Writes little-endian, as ZIP requires: 300 becomes 2C 01 00 00.
void Put32(std::string& bytes, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The unsigned casts stop bytes from 0x80 up being sign-extended into the result.
std::uint16_t Get16(const std::string& bytes, size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Every record with `signature` whose name (at nameAt, length at lengthAt) is entryName.
int Patch(std::string& zip, const std::string& signature, size_t sizeAt, size_t lengthAt, size_t nameAt,
          const std::string& entryName, std::uint32_t size) {
    int patched = 0;
    for (size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 1)) {
        if (at + nameAt > zip.size()) break;
        const size_t length = Get16(zip, at + lengthAt);
        // compare clamps a length running past the end of the data, so the length is checked
        // separately.
        if (zip.compare(at + nameAt, length, entryName) != 0 || length != entryName.size()) continue;
        Put32(zip, at + sizeAt, size);
        ++patched;
    }
    return patched;
}

}  // namespace

void SetDeclaredSize(std::string& zip, const std::string& entryName, std::uint32_t size) {
    const int local = Patch(zip, std::string("PK\x03\x04", 4), 22, 26, 30, entryName, size);
    const int central = Patch(zip, std::string("PK\x01\x02", 4), 24, 28, 46, entryName, size);
    // A missing or repeated entry name fails the test here.
    EXPECT_EQ(local, 1) << entryName;
    EXPECT_EQ(central, 1) << entryName;
}

}  // namespace testing_support
