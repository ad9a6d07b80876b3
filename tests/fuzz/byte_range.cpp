// salvo-serve's Range parser: any header gives a range inside the file or none.
#include <cstring>

#include "fuzz_support.h"
#include "serve/byte_range.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int64_t fileSize = (int64_t{data[0]} << 8 | data[1]) * (data[0] & 1 ? 1 : 4099);
    const std::string header = fuzz::Text(data + 2, size - 2);
    const serve::ByteRange r = serve::ParseByteRange(header, fileSize);
    using Kind = serve::ByteRange::Kind;
    if (r.kind == Kind::Partial && (r.first < 0 || r.first > r.last || r.last >= fileSize)) fuzz::Fail();
    if (r.kind == Kind::Whole && (r.first != 0 || r.last != fileSize - 1)) fuzz::Fail();
    return 0;
}
