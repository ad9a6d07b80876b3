#pragma once
// Crash-consistent install of a verified resource update. Verified files wait
// in a staging folder inside the writable data folder; before the first of
// them is moved into place, everything else the install writes (the new
// manifest, the release record, the preferences with the new version) is
// prepared in <data>/"update_prepared", and a journal naming every move is
// written crash-safely. From then on every step is a rename or a removal, so a
// full disk cannot stop it halfway. Applying the journal is idempotent and
// writes nothing, so the next start finishes an install a crash interrupted
// (RollForward) before anything reads the manifest: the game sees the whole
// old version or the whole new one.
//
// Journal file <data>/"update.journal" (JSON):
//   {"version": 10005, "manifest": "",
//    "moves": [{"from": "update_staging/bundle/ui", "to": "bundle/ui", "checksum": 123}],
//    "finals": [{"from": "update_prepared/manifest", "to": "manifest", "checksum": 456}, ...]}
// Paths are relative to the writable data folder. Optional keys, written only
// when used: "removes" (files deleted after the moves: what a version being
// returned to did not have), "release" (the release record, update/release_guard.h),
// "clears" (folders removed at the end) and "finals" (the prepared files'
// moves; without them, as an older build wrote it, "manifest" holds the text).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "util/entry_name.h"
#include "util/result.h"

class InstallJournal final {
public:
    struct Move {
        std::string from;   // staged file
        std::string to;     // final place
        uint32_t checksum;  // CRC-32 of the content
    };

    std::vector<Move> moves;
    std::string manifest;  // the new manifest's text
    int32_t version = 0;   // the new version code
    std::vector<std::string> removes;  // deleted after the moves
    std::string release;               // release record text; empty: none written
    std::vector<std::string> clears;   // folders removed with the staging folder
    // What the install writes besides the entries (the manifest, the release
    // record, the preferences with the new version), prepared in
    // <data>/"update_prepared" and synced before the journal: every step after
    // the journal is a rename or a removal, which a full disk does not stop.
    // Empty in the journal of an older build, whose manifest text is written instead.
    std::vector<Move> finals;
    static constexpr const char* kPreparedFolder = "update_prepared";

    static std::string Path();         // <data>/"update.journal"
    static std::string StagingRoot();  // <data>/"update_staging"
    static constexpr const char* kStagingFolder = "update_staging";
    static constexpr const char* kReleaseRecordFile = "release.json";
    static std::string ReleaseRecordPath();  // <data>/"release.json"

    // Steps: 1 the prepared files and the journal written, then one per move,
    // the manifest moved into place, the version recorded (the release record
    // and the preferences moved), the journal deleted, the staging folder removed.
    // stopAfterStep >= 0 stops there as a killed process would (tests).
    // A step that fails stops the install: before the journal is on disk
    // nothing has changed; after it the journal stays, and RollForward at the
    // next start finishes the install. Logs nothing (see LogFailure).
    util::Status Install(int32_t stopAfterStep = -1) const;

    // The same install in its two halves, for a caller that keeps its frames
    // short: the file work (the journal, the moves, the manifest), which
    // touches only files and may run on a worker thread, then recording the
    // version and clearing up, on the main thread. Both count their steps in
    // one budget.
    class StepBudget {
    public:
        explicit StepBudget(int32_t stopAfter) : stopAfter_(stopAfter) {}
        // false once the budget is spent.
        bool Done() { return stopAfter_ < 0 || ++steps_ < stopAfter_; }
        int32_t stopAfter() const { return stopAfter_; }

    private:
        int32_t stopAfter_;
        int32_t steps_ = 0;
    };
    util::Status InstallFiles(StepBudget& budget) const;
    util::Status FinishInstall(StepBudget& budget) const;
    // A failed Install as the log shows it: why, and, when the journal stayed,
    // that the next start finishes the install.
    static void LogFailure(const util::Status& failure, int32_t version);

    // Finishes the install a journal on disk describes, without writing a
    // byte (it needs no free space); true when there was one and its install
    // is now complete. A damaged journal is dropped with one error line (its
    // install never started: the journal is written whole before the first move).
    static bool RollForward();
    // A journal is on disk: an install waits to be finished.
    static bool Pending();

    static std::optional<InstallJournal> Read();
    // This journal with its finals prepared: the files written and synced.
    util::Result<InstallJournal> Prepare() const;
    std::string ToJson() const;
    static std::optional<InstallJournal> FromJson(const std::string& text);
};
