#pragma once
// `salvo run --frame-stats`: the wall time of every frame, for the whole run
// and for the resource update alone (from its first stage, fetching the
// remote manifest, to the update driver's end), summarised at exit.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame_stats.h"

class FrameStatsRecorder final {
public:
    // Starts recording: observes the frame loop and the update driver's stages.
    FrameStatsRecorder();
    ~FrameStatsRecorder();  // stops
    FrameStatsRecorder(const FrameStatsRecorder&) = delete;
    FrameStatsRecorder& operator=(const FrameStatsRecorder&) = delete;

    engine::FrameTimeSummary WholeRun(double budget) const;
    engine::FrameTimeSummary ResourceUpdate(double budget) const;
    // The text printed at exit: a heading with the budget, then one line each.
    std::string Report(double budget) const;

private:
    void OnFrame(double seconds);
    void OnStage(int32_t stage);

    std::vector<double> all_, update_;
    bool inUpdate_ = false;
    bool updateEndedThisFrame_ = false;  // the last frame of the span counts too
    int32_t stageHandler_ = 0;
};
