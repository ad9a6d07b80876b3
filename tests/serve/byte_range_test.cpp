/*
 * Checks how a Range header and a file size are turned into what should be sent: the whole file,
 * one part of it, or an unsatisfiable answer. One table drives the test, each row giving the
 * header, the size and the expected kind with inclusive offsets. Malformed or unsupported headers
 * yield the whole file, while a well-formed range with nothing to send is unsatisfiable.
 */
#include "serve/byte_range.h"

#include <gtest/gtest.h>

namespace {

using Kind = serve::ByteRange::Kind;

struct Case {
    const char* header;
    int64_t size;
    Kind kind;
    int64_t first, last;
};

// The suffix bytes=-30 of 100 bytes starts at 100 - 30 = 70 and ends at 99. A start too large for
// int64_t counts as malformed and gives the whole file, unlike bytes=100-, which is merely past
// the end.
TEST(ByteRangeTest, ParsesTheFormsClientsSend) {
    const Case cases[] = {
        {"", 100, Kind::Whole, 0, 99},
        {"bytes=0-9", 100, Kind::Partial, 0, 9},
        {"bytes=10-", 100, Kind::Partial, 10, 99},
        {"bytes=90-500", 100, Kind::Partial, 90, 99},  // clipped to the file
        {"bytes=-30", 100, Kind::Partial, 70, 99},     // suffix
        {"bytes=-500", 100, Kind::Partial, 0, 99},
        {"bytes=99-99", 100, Kind::Partial, 99, 99},
        {"bytes=100-", 100, Kind::Unsatisfiable, 0, -1},
        {"bytes=0-", 0, Kind::Unsatisfiable, 0, -1},  // nothing to send of an empty file
        {"bytes=-0", 100, Kind::Unsatisfiable, 0, -1},
        {"bytes=5-2", 100, Kind::Whole, 0, 99},        // invalid: ignored
        {"bytes=0-1,5-6", 100, Kind::Whole, 0, 99},    // several ranges: served whole
        {"items=0-1", 100, Kind::Whole, 0, 99},
        {"bytes=x-", 100, Kind::Whole, 0, 99},
        {"bytes=99999999999999999999-", 100, Kind::Whole, 0, 99},
        {"bytes=--1", 100, Kind::Whole, 0, 99},   // a sign is no digit
        {"bytes=+5-", 100, Kind::Whole, 0, 99},
        {"bytes=5-+9", 100, Kind::Whole, 0, 99},
        {"Bytes=0-9", 100, Kind::Partial, 0, 9},  // units are case-insensitive
        {"BYTES=-30", 100, Kind::Partial, 70, 99},
    };
    for (const auto& c : cases) {
        auto r = serve::ParseByteRange(c.header, c.size);
        EXPECT_EQ(r.kind, c.kind) << c.header;
        // The offsets of an unsatisfiable range are not compared, so the 0 and -1 in those rows
        // promise nothing.
        if (r.kind != Kind::Unsatisfiable) {
            EXPECT_EQ(r.first, c.first) << c.header;
            EXPECT_EQ(r.last, c.last) << c.header;
        }
    }
}

}  // namespace
