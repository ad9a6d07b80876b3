#pragma once
// Rewrites what a ZIP archive claims about an entry, for tests of readers that
// must not trust those claims.
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Sets the uncompressed size of `entryName` in its local header and in the
// central directory of the archive bytes. Fails the running test when the
// entry is not found.
void SetDeclaredSize(std::string& zip, const std::string& entryName, std::uint32_t size);

struct ZipItem {
    std::string name;
    std::string content;  // ignored for folder entries (names ending in "/")
};

// Builds an archive with libzip directly, so names reach it unchecked.
// method: a ZIP compression method (ZIP_CM_DEFLATE = 8, ZIP_CM_STORE = 0).
std::vector<std::uint8_t> MakeZip(const std::vector<ZipItem>& items, std::int32_t method = 8);

}  // namespace testing_support
