#include "engine/frame_stats.h"

#include <algorithm>

namespace engine {

FrameTimeSummary SummarizeFrameTimes(std::vector<double> seconds, double budget) {
    FrameTimeSummary s;
    const size_t n = seconds.size();
    if (n == 0) return s;
    std::sort(seconds.begin(), seconds.end());
    s.frames = static_cast<int64_t>(n);
    s.median = n % 2 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
    // Nearest rank, ceil(0.99 n), in integers: a float product would round 99.0000001 up.
    const size_t rank = (99 * n + 99) / 100;
    s.p99 = seconds[std::clamp<size_t>(rank, 1, n) - 1];
    s.max = seconds.back();
    s.overBudget = static_cast<int64_t>(seconds.end() - std::upper_bound(seconds.begin(), seconds.end(), budget));
    return s;
}

}  // namespace engine
