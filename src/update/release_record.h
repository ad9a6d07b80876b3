#pragma once
// What the game knows about the installed release, in <data>/"release.json":
//   {"version": 1001010, "confirmed": false, "previous": 1001009,
//    "failedBoots": 1, "badVersion": 0}
// version: the release the record describes; confirmed: its scripts said they
// are up (until then what its install replaced is kept, update/release_guard.h);
// previous: the complete version kept for a return, 0 = none; failedBoots:
// boots in a row whose entry module raised; badVersion: the newest release
// rolled back, never installed again (0 = none). No file: a confirmed release.
#include <cstdint>
#include <optional>
#include <string>

struct ReleaseRecord {
    int32_t version = 0;
    bool confirmed = true;
    int32_t previous = 0;
    int32_t failedBoots = 0;
    int32_t badVersion = 0;

    std::string ToJson() const;
    static std::optional<ReleaseRecord> FromJson(const std::string& text);

    // The record on disk; a confirmed one when there is none. A damaged file
    // reads as confirmed too (one error line): nothing to return to is known.
    static ReleaseRecord Load();
    // Crash-safely; false with one error line when it cannot be written.
    bool Save() const;
};
