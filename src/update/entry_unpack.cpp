/*
 * Unpacks a Zip archive into one target file away from the calling thread. UnpackEntry hands
 * Unpack to OffThread and awaits its result; Unpack walks the entries and CopyEntry streams each
 * in chunks. A failure text comes back from CopyEntry, is logged in Unpack and is reduced there to
 * an UnpackResult.
 */
#include "update/entry_unpack.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "update/off_thread.h"
#include "util/format.h"
#include "util/log.h"
#include "util/zip_archive.h"

namespace {

struct CopyFailure {
    std::string text;  // empty: copied
    bool diskFull = false;
};

// Reads errno, so call it straight after the failing stdio call.
CopyFailure WriteFailure() {
    const bool full = errno == ENOSPC;
    return {full ? "Disk full" : std::strerror(errno), full};
}

// Copies one archive entry into target, created or truncated.
CopyFailure CopyEntry(ZipArchive& archive, const ZipArchive::Entry& entry, const std::string& target,
                      uint64_t bound) {
    // Checked before fopen truncates, so an entry declared too big leaves an existing target as it
    // was.
    if (entry.size > bound)
        return {Format("{0} unpacks to {1} bytes, more than the bound of {2}", entry.name, entry.size, bound)};
    std::FILE* out = std::fopen(target.c_str(), "wb");
    if (!out) {
        const bool full = errno == ENOSPC;
        return {full ? "Disk full" : Format("cannot create {0}: {1}", target, std::strerror(errno)), full};
    }
    CopyFailure failure;
    uint64_t written = 0;
    const bool copied = archive.Copy(entry, [&](std::span<const uint8_t> chunk) {
        // The declared size may lie: the bound holds for the bytes that really come.
        if (written + chunk.size() > bound) {
            failure.text = Format("{0} unpacks to more than the bound of {1} bytes", entry.name, bound);
            return false;
        }
        if (std::fwrite(chunk.data(), 1, chunk.size(), out) != chunk.size()) {
            failure = WriteFailure();
            return false;
        }
        written += chunk.size();
        return true;
    });
    // Closing flushes buffered bytes, so a full disk may show only here; an earlier failure keeps
    // its text.
    if (std::fclose(out) != 0 && failure.text.empty()) failure = WriteFailure();
    // No text yet means neither the bound nor a write stopped the copy, so reading the archive
    // did.
    if (!copied && failure.text.empty()) failure.text = "cannot read " + entry.name;
    return failure;
}

// The whole archive, on the calling thread.
UnpackResult Unpack(const std::string& archivePath, const std::string& target, uint64_t bound) {
    std::unique_ptr<ZipArchive> archive = ZipArchive::OpenFile(archivePath);
    if (!archive) return UnpackResult::Bad;
    UnpackResult result = UnpackResult::Good;
    for (const ZipArchive::Entry& entry : archive->Entries()) {
        if (entry.IsFolder()) continue;
        const CopyFailure failure = CopyEntry(*archive, entry, target, bound);
        if (failure.text.empty()) continue;
        util::LogError("{0}", "UpdateResource UnZip Exception : " + failure.text);
        // A full disk ends the walk; after other failures it goes on, and Bad stays even if later
        // entries succeed.
        if (failure.diskFull) return UnpackResult::DiskFull;
        result = UnpackResult::Bad;
    }
    return result;
}

}  // namespace

engine::Task<UnpackResult> UnpackEntry(std::string archivePath, std::string target, uint64_t bound) {
    std::function<UnpackResult()> work = [archivePath, target, bound] { return Unpack(archivePath, target, bound); };
    co_return co_await OffThread(std::move(work));
}
