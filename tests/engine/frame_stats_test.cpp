/*
 * Checks the summary of a list of frame times and the per-frame observer of the engine. The
 * summary cases run through one table, where each row gives its input, its budget and the result
 * worked out by hand. The observer test drives real engine frames and counts the reports that
 * reach a local vector, first with the observer set, then after it was cleared, then after an
 * engine reset.
 */
#include "engine/frame_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine_fixture.h"

namespace {

using engine::FrameTimeSummary;
using engine::SummarizeFrameTimes;

// 1..n milliseconds in a shuffled order, so the summary cannot rely on the input order.
std::vector<double> Millis(int n) {
    std::vector<double> v;
    // Stepping by 37 modulo n visits each value once as long as n has no factor 37, which holds
    // for 100, 101 and 1000. For n = 100 the list starts 1, 38, 75, 12.
    for (int i = 0; i < n; ++i) v.push_back(((i * 37) % n + 1) / 1000.0);
    return v;
}

TEST(FrameStatsTest, SummaryOfFrameTimes) {
    struct Case {
        const char* name;
        std::vector<double> seconds;
        double budget;
        FrameTimeSummary expected;
    } cases[] = {
        {"no frames", {}, 0.016, {0, 0, 0, 0, 0}},
        {"one frame over the budget", {0.020}, 0.016, {1, 0.020, 0.020, 0.020, 1}},
        {"odd count: the middle frame", {0.003, 0.001, 0.002}, 0.016, {3, 0.002, 0.003, 0.003, 0}},
        {"even count: the mean of the middle two", {0.004, 0.001, 0.003, 0.002}, 0.016, {4, 0.0025, 0.004, 0.004, 0}},
        // 100 frames: the 99th by rank, not the maximum.
        {"p99 of 100 is the 99th", Millis(100), 0.0955, {100, 0.0505, 0.099, 0.100, 5}},
        // 1000 frames: rank 990 exactly (a float product would round up to 991).
        {"p99 of 1000 is the 990th", Millis(1000), 0.995, {1000, 0.5005, 0.990, 1.000, 5}},
        // 101 frames: ceil(99.99) = rank 100.
        {"p99 of 101 is the 100th", Millis(101), 0.101, {101, 0.051, 0.100, 0.101, 0}},
        {"a frame equal to the budget is within it", {0.010, 0.020, 0.030}, 0.020, {3, 0.020, 0.030, 0.030, 1}},
        {"one hitch among smooth frames", {0.001, 0.001, 0.001, 0.001, 0.250}, 1.0 / 60, {5, 0.001, 0.250, 0.250, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For 1 to 100 ms the median is (50 + 51) / 2 = 50.5 ms, and with a budget of 95.5 ms the
        // frames of 96 to 100 ms make five over it.
        const FrameTimeSummary s = SummarizeFrameTimes(c.seconds, c.budget);
        EXPECT_EQ(s.frames, c.expected.frames);
        EXPECT_DOUBLE_EQ(s.median, c.expected.median);
        EXPECT_DOUBLE_EQ(s.p99, c.expected.p99);
        EXPECT_DOUBLE_EQ(s.max, c.expected.max);
        EXPECT_EQ(s.overBudget, c.expected.overBudget);
    }
}

class FrameObserverTest : public engine_test::EngineTest {};

TEST_F(FrameObserverTest, EveryFrameIsReportedUntilTheObserverIsClearedOrReset) {
    std::vector<double> seen;
    engine::Engine::SetFrameObserver([&](double seconds) { seen.push_back(seconds); });
    Frames(3, 0.1f);
    ASSERT_EQ(seen.size(), 3u);
    for (double s : seen) EXPECT_GE(s, 0.0);
    engine::Engine::SetFrameObserver(nullptr);
    Frames(2, 0.1f);
    EXPECT_EQ(seen.size(), 3u);

    engine::Engine::SetFrameObserver([&](double seconds) { seen.push_back(seconds); });
    // The observer was set again just before, so an unchanged count shows that Reset itself drops
    // it.
    engine::Engine::Reset();
    Frames(2, 0.1f);
    EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
