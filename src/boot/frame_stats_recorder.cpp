/*
 * Collects frame times in two lists, one for the whole run and one for the resource update, and
 * summarises them on request. The constructor hooks OnFrame to the engine's frame observer and
 * OnStage to the Game's stage event; stages set the flags by which OnFrame decides whether a frame
 * also belongs to the update. Both callbacks capture this, so the destructor must unhook them.
 */
#include "boot/frame_stats_recorder.h"

#include "boot/game.h"
#include "engine/engine.h"
#include "util/format.h"

namespace {

std::string Line(const char* what, const engine::FrameTimeSummary& s) {
    if (s.frames == 0) return Format("  {0,-16} no frames\n", what);
    const auto ms = [](double seconds) { return Format("{0:0.000}", seconds * 1000.0); };
    return Format("  {0,-16} frames {1}  median {2} ms  p99 {3} ms  max {4} ms  over budget {5}\n", what, s.frames,
                  ms(s.median), ms(s.p99), ms(s.max), s.overBudget);
}

}  // namespace

FrameStatsRecorder::FrameStatsRecorder() {
    engine::Engine::SetFrameObserver([this](double seconds) { OnFrame(seconds); });
    stageHandler_ =
        Game::onUpdateStage().Add([this](Updater::UpdateStage stage) { OnStage(static_cast<int32_t>(stage)); });
}

FrameStatsRecorder::~FrameStatsRecorder() {
    engine::Engine::SetFrameObserver(nullptr);
    Game::onUpdateStage().Remove(stageHandler_);
}

void FrameStatsRecorder::OnFrame(double seconds) {
    all_.push_back(seconds);
    // Finish has already cleared inUpdate_ when its own frame is reported, hence the second flag.
    // With FetchFat in frame 10 and Finish in frame 14, frames 10 to 14 give five samples.
    if (inUpdate_ || updateEndedThisFrame_) update_.push_back(seconds);
    updateEndedThisFrame_ = false;
}

// Finish without a preceding FetchFat changes nothing. A further FetchFat after a restart opens a
// new span, whose frames join the same list.
void FrameStatsRecorder::OnStage(int32_t stage) {
    using Stage = Updater::UpdateStage;
    if (stage == static_cast<int32_t>(Stage::FetchFat)) {
        inUpdate_ = true;
    } else if (stage == static_cast<int32_t>(Stage::Finish) && inUpdate_) {
        inUpdate_ = false;
        updateEndedThisFrame_ = true;
    }
}

engine::FrameTimeSummary FrameStatsRecorder::WholeRun(double budget) const {
    return engine::SummarizeFrameTimes(all_, budget);
}

engine::FrameTimeSummary FrameStatsRecorder::ResourceUpdate(double budget) const {
    return engine::SummarizeFrameTimes(update_, budget);
}

std::string FrameStatsRecorder::Report(double budget) const {
    return Format("frame stats (wall time of each frame's work; budget {0:0.000} ms):\n", budget * 1000.0) +
           Line("whole run", WholeRun(budget)) + Line("resource update", ResourceUpdate(budget));
}
