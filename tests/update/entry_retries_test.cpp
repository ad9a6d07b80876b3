// The retry rule of the resource update, for the exported limit and others:
// the rule must follow MAX_RETRY_ENTRY_COUNT, not a number of its own.
#include "update/entry_retries.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char* name;
    int32_t limit;
    std::string failures;   // the failing entries in order, one letter each
    int abandonedAt;        // index of the failure that abandons the run, -1 none
};

TEST(EntryRetries, RepeatedFailuresAbandonOnceAnyEntryReachedTheLimit) {
    const Case cases[] = {
        {"one entry, exported limit: three attempts", Updater::MAX_RETRY_ENTRY_COUNT, "AAA", 2},
        {"A failed twice, then B's second failure", Updater::MAX_RETRY_ENTRY_COUNT, "AABB", 3},
        {"a first failure always earns a retry", Updater::MAX_RETRY_ENTRY_COUNT, "AAB", -1},
        {"entries failing once each", Updater::MAX_RETRY_ENTRY_COUNT, "ABCD", -1},
        {"limit 1: two attempts", 1, "AA", 1},
        {"limit 3: four attempts", 3, "AAAA", 3},
        {"limit 3: A three times, then B again", 3, "AAABB", 4},
    };
    XManifest::File entries[4];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryRetries retries(c.limit);
        int abandonedAt = -1;
        for (size_t i = 0; i < c.failures.size() && abandonedAt < 0; ++i)
            if (!retries.Failed(&entries[c.failures[i] - 'A'])) abandonedAt = static_cast<int>(i);
        EXPECT_EQ(abandonedAt, c.abandonedAt);
    }
    EXPECT_EQ(Updater::MAX_RETRY_ENTRY_COUNT, 2);
}

TEST(EntryRetries, TheDefaultLimitIsTheExportedOne) {
    XManifest::File entry;
    EntryRetries retries;
    int attempts = 1;
    while (retries.Failed(&entry)) ++attempts;
    EXPECT_EQ(attempts, Updater::MAX_RETRY_ENTRY_COUNT + 1);
}

}  // namespace
