#pragma once
// A release that fails to start is taken back. Installing a release marks it
// unconfirmed (release_record.h) and keeps what the install replaced in
// <data>/"update_previous": the previous manifest, the previous files the
// install replaced (hard links, so keeping them copies nothing) and the list
// of files the previous version did not have. Until the scripts confirm the
// release, two boots in a row whose entry module raises return the game to the
// previous complete version and record the failed one as bad: it is not
// installed again until the gateway offers a newer one. The return is an
// install of the kept version through the install journal, so a kill at any
// instant of it is finished at the next start. docs/release.md.
//
//   update_previous/previous.json   {"version": 1001009, "absent": ["files/x"]}
//   update_previous/manifest        the previous manifest
//   update_previous/files/<path>    a previous file, by its path in the data folder
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "update/install_journal.h"
#include "util/result.h"

class ReleaseGuard final {
public:
    static constexpr const char* kPreviousFolder = "update_previous";
    static constexpr int32_t kFailedBootsToRollBack = 2;

    // Before an install's journal is written (file work only, any thread):
    // keeps what the journal's moves will replace, unless a still unconfirmed
    // release already keeps the version before it (then only what that
    // version still has in place). installedManifest is the running manifest's
    // text when the data folder holds none. The result is the release record
    // for the journal to write once the install is complete.
    static util::Result<std::string> KeepReplaced(const InstallJournal& journal, int32_t installedVersion,
                                                  const std::optional<std::string>& installedManifest);

    // At the start, after an interrupted install was finished: a return that
    // was due and not done is done now; a kept version that no longer fits
    // what is installed (the app was upgraded) is dropped. True when the game
    // went back to the previous version.
    static bool Settle();

    // The host just before requiring the entry module: the boot of an
    // unconfirmed release counts as failed, on disk, until the module returns
    // cleanly or the scripts confirm. A main that never returns (a loop the
    // player or the system ends, a crash, os.exit) is thus counted too, and the
    // next start's Settle returns after two of them.
    static void BeforeEntryModule();

    // The host after requiring the entry module. True when this failure made
    // the game return to the previous version (the host then restarts);
    // releaseFailed runs first, so the failed scripts' memory is free before
    // the return.
    static bool OnEntryModule(bool succeeded, const std::function<void()>& releaseFailed = {});

    // The scripts are up: the release is confirmed and what it replaced goes.
    static bool Confirm();

    // A version rolled back before, or older than that one.
    static bool Refuses(int32_t versionCode);

    // Returns to the kept version, logging its failure. stopAfterStep as InstallJournal::Install (tests).
    static util::Status RollBack(int32_t stopAfterStep = -1);
    // Returns to the kept version after an install that cannot be finished: the
    // release never ran, so it is not recorded as failed and may be offered again.
    static util::Status ReturnFromStoppedInstall();

    static std::string PreviousRoot();  // <data>/"update_previous"
};
