#pragma once
// Frame-time statistics: how long frames took, summarised the way frame pacing
// is judged (the typical frame, the rare slow one, the worst, and how many
// missed the budget).
#include <cstdint>
#include <vector>

namespace engine {

struct FrameTimeSummary {
    int64_t frames = 0;
    double median = 0;      // seconds; the mean of the two middle frames for an even count
    double p99 = 0;         // seconds; nearest rank: 99 % of the frames took at most this
    double max = 0;         // seconds
    int64_t overBudget = 0; // frames that took longer than the budget
};

// Summarises frame times (seconds, any order) against a frame budget in
// seconds. No frames: all zero.
FrameTimeSummary SummarizeFrameTimes(std::vector<double> seconds, double budget);

}  // namespace engine
