#pragma once
// The one byte range of a "Range" request header (RFC 9110 14.1.2).
#include <cstdint>
#include <string_view>

namespace serve {

struct ByteRange {
    enum class Kind { Whole, Partial, Unsatisfiable };
    Kind kind = Kind::Whole;
    int64_t first = 0;  // inclusive
    int64_t last = -1;  // inclusive

    int64_t length() const { return last - first + 1; }
};

// A missing, malformed or multi-range header gives Whole (the server may
// ignore a range it does not support); "bytes=N-", "bytes=N-M" and
// "bytes=-N" give Partial, clipped to the file; a range starting at or past
// the end (or a zero suffix) gives Unsatisfiable.
ByteRange ParseByteRange(std::string_view header, int64_t size);

}  // namespace serve
