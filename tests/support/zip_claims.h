#pragma once
// Rewrites what a ZIP archive claims about an entry, for tests of readers that
// must not trust those claims.
#include <cstdint>
#include <string>

namespace testing_support {

// Sets the uncompressed size of `entryName` in its local header and in the
// central directory of the archive bytes. Fails the running test when the
// entry is not found.
void SetDeclaredSize(std::string& zip, const std::string& entryName, std::uint32_t size);

}  // namespace testing_support
