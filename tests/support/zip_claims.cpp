/*
 * Edits size fields directly in the bytes of a ZIP archive and builds small archives in memory
 * through libzip. The edit searches for record signatures, compares the entry name and overwrites
 * four bytes, leaving the compressed data and every offset as they were.
 */
#include "support/zip_claims.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace testing_support {

namespace {

// ZIP numbers are little-endian: 0x01020304 is stored as 04 03 02 01.
void Put32(std::string& bytes, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint16_t Get16(const std::string& bytes, size_t at) {
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Every record with `signature` whose name (at nameAt, length at lengthAt) is entryName.
int Patch(std::string& zip, const std::string& signature, size_t sizeAt, size_t lengthAt, size_t nameAt,
          const std::string& entryName, std::uint32_t size) {
    int patched = 0;
    for (size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 1)) {
        // compare() throws when its start lies past the end, which a signature near the end of the
        // bytes could cause.
        if (at + nameAt > zip.size()) break;
        const size_t length = Get16(zip, at + lengthAt);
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
    // Exactly one match: a duplicate entry name fails the test as well as an absent one.
    EXPECT_EQ(local, 1) << entryName;
    EXPECT_EQ(central, 1) << entryName;
}

std::vector<std::uint8_t> MakeZip(const std::vector<ZipItem>& items, std::int32_t method) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    EXPECT_NE(za, nullptr);
    // zip_close gives up the archive's reference to the source; this extra one keeps the finished
    // bytes readable below.
    zip_source_keep(out);
    for (const auto& item : items) {
        if (item.name.ends_with("/")) {
            EXPECT_GE(zip_dir_add(za, item.name.c_str(), ZIP_FL_ENC_RAW), 0) << item.name;
            continue;
        }
        // The source borrows the item's bytes and they are read at zip_close, so `items` must stay
        // alive until then.
        zip_source_t* src = zip_source_buffer(za, item.content.data(), item.content.size(), 0);
        const zip_int64_t index = zip_file_add(za, item.name.c_str(), src, ZIP_FL_ENC_RAW);
        EXPECT_GE(index, 0) << item.name;
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), method, 0);
    }
    EXPECT_EQ(zip_close(za), 0);
    zip_stat_t st;
    zip_source_stat(out, &st);
    std::vector<std::uint8_t> bytes(st.size);
    zip_source_open(out);
    zip_source_read(out, bytes.data(), bytes.size());
    zip_source_close(out);
    zip_source_free(out);
    return bytes;
}

}  // namespace testing_support
