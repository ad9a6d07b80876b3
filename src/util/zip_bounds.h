#pragma once
// What a ZIP entry's sizes can honestly be. The sizes in an archive are claims:
// readers check them before reserving memory for an entry.
#include <cstdint>

namespace util {

// Whether an entry claiming `size` bytes, stored in `compressedSize` bytes with
// `method`, fits an archive of `archiveBytes` bytes (0: unknown). Stored entries
// are their own size; deflate expands at most 1032 times; other methods have
// no such ratio and are bounded by the reader's limit alone.
bool ZipClaimFits(std::uint64_t size, std::uint64_t compressedSize, std::int32_t method, std::uint64_t archiveBytes);

}  // namespace util
