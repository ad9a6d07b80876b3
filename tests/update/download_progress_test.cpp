// The resource update's progress reaches the whole only when every entry is verified.
#include <gtest/gtest.h>

#include "update/download_progress.h"

namespace {

TEST(DownloadProgressTest, TheWholeIsReachedOnlyByVerifiedEntries) {
    constexpr uint64_t kLarge = uint64_t(300) << 20;  // where a float cannot tell the last bytes apart
    struct Case {
        const char* name;
        uint64_t total, done, running;
        bool whole;
    } cases[] = {
        {"nothing to download", 0, 0, 0, true},
        {"every entry verified", 90000, 90000, 0, true},
        {"all bytes arrived, one entry not yet verified", 90000, 60000, 30000, false},
        {"a large update one byte short", kLarge, kLarge - 1, 0, false},
        {"a large update with its last transfer complete but unverified", kLarge, kLarge - 4096, 4096, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DownloadProgress progress(c.total);
        progress.EntryDone(c.done);
        progress.SetRunning(c.running);
        EXPECT_LE(progress.Fraction(), 1.0f);
        EXPECT_EQ(progress.Fraction() == 1.0f, c.whole) << progress.Fraction();
    }
}

}  // namespace
