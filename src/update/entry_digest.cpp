/*
 * Decides whether a file may stand for its entry: without a digest the build's keys alone settle
 * it and the file is never read, otherwise its SHA-256 must equal the entry's text exactly.
 */
#include "update/entry_digest.h"

#include <optional>

#include "core/build_keys.h"
#include "update/off_thread.h"
#include "util/log.h"
#include "util/sha256.h"

engine::Task<bool> CheckEntryDigest(const XManifest::Entry& entry, std::string path, std::string logPrefix) {
    if (entry.sha256.empty()) {
        // A package that trusts keys takes nothing its signed release does not vouch for.
        if (!build_keys::Trusted()) co_return true;
        util::LogError("{0}: {1} has no sha256; refused", logPrefix, entry.name);
        co_return false;
    }
    const std::optional<std::string> digest = co_await ReadBackChecksum(path, &sha256::OfFile);
    // No digest becomes a word that matches no SHA-256, so the file is refused below.
    const std::string actual = digest.value_or("unreadable");
    const bool matches = actual == entry.sha256;
    if (!matches) util::LogError("{0}: {1} sha256 error {2} : {3} .", logPrefix, entry.name, entry.sha256, actual);
    co_return matches;
}
