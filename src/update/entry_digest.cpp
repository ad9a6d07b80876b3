#include "update/entry_digest.h"

#include <optional>

#include "core/glog.h"
#include "update/off_thread.h"
#include "util/sha256.h"

engine::Task<> CheckEntryDigest(const XManifest::Entry& entry, std::string path, std::string logPrefix, bool& matches) {
    matches = entry.sha256.empty();
    if (matches) co_return;
    std::optional<std::string> digest;
    co_await ReadBackChecksum(path, &sha256::OfFile, digest);
    const std::string actual = digest.value_or("unreadable");
    matches = actual == entry.sha256;
    if (!matches) GLog::LogError("{0}: {1} sha256 error {2} : {3} .", logPrefix, entry.name, entry.sha256, actual);
}
