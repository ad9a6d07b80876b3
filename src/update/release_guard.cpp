/*
 * Keeps the version an install replaces and puts it back when the new one fails to start.
 * KeepReplaced fills the kept folder and returns an unconfirmed record for the journal to write;
 * BeforeEntryModule raises the failed count on disk, and OnEntryModule clears it or, at the limit,
 * rolls back. Settle does that at the next start for boots that never came back, and Confirm
 * deletes the kept folder. The state lies on disk, in the release record and the kept folder, and
 * is read anew by each call, so the order of writes between the two matters.
 */
#include "update/release_guard.h"

#include <limits>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "core/game_config.h"
#include "core/prefs_helper.h"
#include "engine/json_document.h"
#include "manifest/xmanifest.h"
#include "update/release_record.h"
#include "update/resource_paths.h"
#include "util/atomic_file.h"
#include "util/format.h"
#include "util/ghelper.h"
#include "util/log.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPreviousInfo = "previous.json";
constexpr const char* kPreviousManifest = "manifest";
constexpr const char* kPreviousFiles = "files";

struct Previous {
    int32_t version = 0;
    std::vector<std::string> absent;  // paths the previous version did not have

    std::string ToJson() const {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        w.StartObject();
        w.Key("version");
        w.Int(version);
        w.Key("absent");
        w.StartArray();
        for (const std::string& path : absent) w.String(path.data(), static_cast<rapidjson::SizeType>(path.size()));
        w.EndArray();
        w.EndObject();
        return std::string(buffer.GetString(), buffer.GetSize());
    }
};

std::string Shown(int32_t versionCode) { return GameConfig::VersionInfo(versionCode).GetVersion(); }

fs::path Root() { return resource_paths::DataFolder() / ReleaseGuard::kPreviousFolder; }

// Only a file that cannot be opened gives nullopt; an empty one gives an empty text.
std::optional<std::string> ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// All or nothing: one wrong type or one refused path discards the whole list, since a shortened
// list would leave newer files behind after a return.
std::optional<Previous> ReadPrevious() {
    auto text = ReadText(Root() / kPreviousInfo);
    if (!text) return std::nullopt;
    rapidjson::Document doc;
    if (!engine::json::Parse(doc, *text) || !doc.IsObject() || !doc.HasMember("version") || !doc["version"].IsInt() ||
        !doc.HasMember("absent") || !doc["absent"].IsArray())
        return std::nullopt;
    Previous previous;
    previous.version = doc["version"].GetInt();
    for (const auto& item : doc["absent"].GetArray()) {
        if (!item.IsString()) return std::nullopt;
        std::string path(item.GetString(), item.GetStringLength());
        // These paths become the journal's removes, so a name that fails the check must not get
        // that far.
        if (!IsSafeEntryName(path)) return std::nullopt;
        previous.absent.push_back(std::move(path));
    }
    return previous;
}

// A second name for the file (no bytes copied); a copy where links are not possible.
bool Keep(const fs::path& from, const fs::path& to) {
    // A hard link cannot be made over an existing name, hence the remove. Each call overwrites ec,
    // so only the link, or the copy after it, decides the result. A link shares its bytes with the
    // live file: replacing the live name leaves the kept file alone, while writing into the live
    // file would change both.
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    fs::remove(to, ec);
    fs::create_hard_link(from, to, ec);
    if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

// A kept version belongs to the unconfirmed release installed over it.
bool Holding(const ReleaseRecord& record) {
    std::error_code ec;
    return !record.confirmed && record.previous != 0 && fs::exists(Root() / kPreviousInfo, ec);
}

// Begins a new kept version from nothing, dropping whatever an earlier one left. The manifest
// comes from the data folder when a file is there, else from the given text; with neither, keeping
// fails and so does KeepReplaced.
util::Status StartKeeping(int32_t installedVersion, const std::optional<std::string>& installedManifest) {
    std::error_code ec;
    fs::remove_all(Root(), ec);
    fs::create_directories(Root() / kPreviousFiles, ec);
    const fs::path manifest = Root() / kPreviousManifest;
    const bool kept = fs::is_regular_file(XManifest::LocalPath(), ec)
                          ? Keep(XManifest::LocalPath(), manifest)
                          : installedManifest && AtomicFile::Write(manifest.string(), *installedManifest).ok();
    if (!kept) return util::Failure{Format("[Updater] cannot keep the manifest of version {0}", installedVersion)};
    return util::Status();
}

}  // namespace

std::string ReleaseGuard::PreviousRoot() { return Root().string(); }

util::Result<std::string> ReleaseGuard::KeepReplaced(const InstallJournal& journal, int32_t installedVersion,
                                                     const std::optional<std::string>& installedManifest) {
    ReleaseRecord record = ReleaseRecord::Load();
    // While an unconfirmed release holds a kept version, that one stays the target of a return.
    // With 5 kept under an unconfirmed 6, installing 7 still records 5 as previous, and only adds
    // those files of 5 that 6 had left in place.
    std::optional<Previous> previous = Holding(record) ? ReadPrevious() : std::nullopt;
    const bool startedNow = !previous;
    if (startedNow) {
        if (util::Status started = StartKeeping(installedVersion, installedManifest); !started)
            return started.failure();
        previous = Previous{installedVersion, {}};
    }
    const std::set<std::string> absent(previous->absent.begin(), previous->absent.end());
    // Folders the data folder lacks: nothing below them needs a look of its own.
    std::map<fs::path, bool> folderExists;
    std::error_code ec;
    for (const InstallJournal::Move& move : journal.moves) {
        const fs::path kept = Root() / kPreviousFiles / move.to;
        // Kept already: what is in place now came with an unconfirmed release.
        if (absent.count(move.to) || (!startedNow && fs::exists(kept, ec))) continue;
        const fs::path current = resource_paths::DataFolder() / move.to;
        // One look at the disk per folder: 300 new files in a folder that does not exist cost a
        // single is_directory call. try_emplace reports through first whether the folder is new to
        // the map.
        auto [folder, first] = folderExists.try_emplace(current.parent_path(), true);
        if (first) folder->second = fs::is_directory(current.parent_path(), ec);
        // Nothing to keep at this path, so a return has to delete what the install puts there.
        if (!folder->second || !fs::is_regular_file(current, ec)) previous->absent.push_back(move.to);
        else if (!Keep(current, kept)) return util::Failure{Format("[Updater] cannot keep {0}", move.to)};
    }
    // Written after the files and the manifest. On a first keep, a kill before this point leaves
    // no info file, and Holding then does not take the folder for a kept version.
    if (util::Status written = AtomicFile::Write((Root() / kPreviousInfo).string(), previous->ToJson()); !written)
        return util::Failure{Format("[Updater] cannot keep version {0}: {1}", previous->version, written.error())};
    // Returned and not saved here: the record must not describe the new version before its files
    // are in place. failedBoots starts at 0 by default, and badVersion is carried over so that a
    // refused release stays refused.
    ReleaseRecord installed;
    installed.version = journal.version;
    installed.confirmed = false;
    installed.previous = previous->version;
    installed.badVersion = record.badVersion;
    return installed.ToJson();
}

namespace {

// Why the kept version comes back; it decides whether the current one is recorded as bad, and the
// wording of the log.
enum class Return { FailedToStart, InstallStopped };

// Turns the kept folder into a journal and installs it: kept files become moves, absent paths
// become removes, and the kept folder itself is cleared. Both the info file and the manifest must
// be readable before anything is touched.
util::Status ReturnToKept(Return why, int32_t stopAfterStep) {
    const ReleaseRecord record = ReleaseRecord::Load();
    std::optional<Previous> previous = ReadPrevious();
    std::optional<std::string> manifest = ReadText(Root() / kPreviousManifest);
    if (!previous || !manifest) {
        util::Status failure = util::Failure{
            Format("[Updater] version {0} cannot be taken back: nothing complete is kept", Shown(record.version))};
        util::LogError("{0}", failure.error());  // the one line: the callers only learn it failed
        return failure;
    }
    InstallJournal journal;
    journal.version = previous->version;
    journal.manifest = std::move(*manifest);
    journal.removes = previous->absent;
    journal.clears = {ReleaseGuard::kPreviousFolder};
    // Confirmed by default and without a previous version, so the restored version is not put on
    // trial again. The larger bad version wins: with 9 recorded, a failing 8 leaves it at 9.
    ReleaseRecord restored;
    restored.version = previous->version;
    // Only a release that ran and failed is refused later; one whose install
    // could not be finished (a full disk, say) may be offered and installed again.
    restored.badVersion =
        why == Return::FailedToStart ? std::max(record.badVersion, record.version) : record.badVersion;
    journal.release = restored.ToJson();
    const fs::path files = Root() / kPreviousFiles;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(files, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // Both names are relative to the data folder. The kept file update_previous/files/a/b.bin
        // gives to = a/b.bin and from = update_previous/files/a/b.bin, with forward slashes on
        // every platform.
        const std::string to = it->path().lexically_relative(files).generic_string();
        const std::string from = (fs::path(ReleaseGuard::kPreviousFolder) / kPreviousFiles / to).generic_string();
        const auto checksum = GHelper::TryComputeFileChecksum(it->path().string());
        journal.moves.push_back({from, to, checksum.value_or(0)});
    }
    if (why == Return::FailedToStart)
        util::LogError("[Updater] version {0} failed to start {1} times; returning to version {2}",
                       Shown(record.version), record.failedBoots, Shown(previous->version));
    else
        util::LogError("[Updater] the stopped install cannot be finished; returning to version {0}",
                       Shown(previous->version));
    util::Status done = journal.Install(stopAfterStep);
    if (!done) {
        InstallJournal::LogFailure(done, journal.version);
        return done;
    }
    // Set only after the install succeeded; a failed return leaves the running version code as it
    // was.
    GameConfig::version().SetVersionCode(previous->version);
    if (why == Return::FailedToStart)
        util::LogInfo("[Updater] back on version {0}; version {1} is not installed again", Shown(previous->version),
                      Shown(record.version));
    else
        util::LogInfo("[Updater] back on version {0}", Shown(previous->version));
    return done;
}

}  // namespace

util::Status ReleaseGuard::RollBack(int32_t stopAfterStep) {
    return ReturnToKept(Return::FailedToStart, stopAfterStep);
}

util::Status ReleaseGuard::ReturnFromStoppedInstall() { return ReturnToKept(Return::InstallStopped, -1); }

// Works through three cases: a confirmed record needs at most a clean-up, a record that does not
// fit is replaced, and a fitting one is rolled back once its failed boots reach the limit.
bool ReleaseGuard::Settle() {
    ReleaseRecord record = ReleaseRecord::Load();
    std::error_code ec;
    if (record.confirmed) {
        // A confirmation whose clearing up a kill cut short.
        if (fs::exists(Root(), ec)) fs::remove_all(Root(), ec);
        return false;
    }
    // The record must name the version in the preferences and still have its kept version, or a
    // return would put old files under another install.
    if (record.version != PrefsHelper::GetInt("Version", 0) || !Holding(record)) {
        util::LogInfo("[Updater] release record of version {0} no longer fits what is installed; dropped",
                      Shown(record.version));
        fs::remove_all(Root(), ec);
        // A fresh record is confirmed by default; only badVersion survives, so the refusal
        // outlasts the dropped version.
        ReleaseRecord fresh;
        fresh.version = PrefsHelper::GetInt("Version", 0);
        fresh.badVersion = record.badVersion;
        fresh.Save();
        return false;
    }
    // If boots one and two both die in the entry module, the count on disk is 2 and the third
    // start returns here. A failed return gives false, and the start goes on with the current
    // version.
    return record.failedBoots >= kFailedBootsToRollBack && RollBack().ok();
}

// Must run before the entry module, because a crash inside it leaves no later chance to count.
// Confirmed releases are not counted and cause no write.
void ReleaseGuard::BeforeEntryModule() {
    ReleaseRecord record = ReleaseRecord::Load();
    if (record.confirmed || !Holding(record)) return;
    if (record.failedBoots < std::numeric_limits<int32_t>::max()) ++record.failedBoots;  // the file may hold any count
    if (record.Save())
        util::LogInfo("[Updater] starting unconfirmed version {0}: boot {1} of {2} before it is taken back",
                      Shown(record.version), record.failedBoots, kFailedBootsToRollBack);
}

// Reads the record again, since the scripts may have confirmed the release while the module ran;
// nothing is then left to judge.
bool ReleaseGuard::OnEntryModule(bool succeeded, const std::function<void()>& releaseFailed) {
    ReleaseRecord record = ReleaseRecord::Load();
    if (record.confirmed || !Holding(record)) return false;
    if (succeeded) {
        // Spares a write when the count is already 0. Otherwise a clean return resets it, so only
        // failures in a row add up.
        if (record.failedBoots == 0) return false;
        record.failedBoots = 0;
        record.Save();
        return false;
    }
    // BeforeEntryModule counted this boot already.
    util::LogError("[Updater] the entry module of unconfirmed version {0} raised ({1} of {2})", Shown(record.version),
                   record.failedBoots, kFailedBootsToRollBack);
    // The first failure leaves the release in place for one more try; the second goes on to the
    // return. False also comes back when that return fails, although releaseFailed has run by
    // then.
    if (record.failedBoots < kFailedBootsToRollBack) return false;
    if (releaseFailed) releaseFailed();
    return RollBack().ok();
}

bool ReleaseGuard::Confirm() {
    ReleaseRecord record = ReleaseRecord::Load();
    if (record.confirmed) return true;
    // The record is saved before the folder is deleted. A kill in between leaves only a folder for
    // Settle to clear, and a failed save keeps the way back intact. The other order could leave an
    // unconfirmed release with nothing to return to.
    record.confirmed = true;
    record.previous = 0;
    record.failedBoots = 0;
    if (!record.Save()) return false;
    util::LogInfo("[Updater] version {0} confirmed", Shown(record.version));
    std::error_code ec;
    fs::remove_all(Root(), ec);
    return true;
}

// Everything up to the bad version is refused: with 12 recorded, 11 and 12 are turned down and 13
// passes. Zero means nothing was rolled back.
bool ReleaseGuard::Refuses(int32_t versionCode) {
    const ReleaseRecord record = ReleaseRecord::Load();
    return record.badVersion != 0 && versionCode <= record.badVersion;
}
