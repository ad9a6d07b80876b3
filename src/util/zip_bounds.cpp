#include "util/zip_bounds.h"

namespace util {

namespace {
constexpr std::int32_t kStored = 0;
constexpr std::int32_t kDeflated = 8;
constexpr std::uint64_t kDeflateRatio = 1032;
}  // namespace

bool ZipClaimFits(std::uint64_t size, std::uint64_t compressedSize, std::int32_t method, std::uint64_t archiveBytes) {
    if (archiveBytes != 0 && compressedSize > archiveBytes) return false;
    if (method == kStored) return size <= compressedSize;
    // A deflate stream of n bytes holds at most about 1032 * n bytes (258 per 2 bits), plus its end.
    if (method == kDeflated) return size / kDeflateRatio <= compressedSize;
    return true;
}

}  // namespace util
