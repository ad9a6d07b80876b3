#include "update/install_journal.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/prefs_helper.h"
#include "engine/json_document.h"
#include "manifest/xmanifest.h"
#include "update/resource_paths.h"
#include "update/updater.h"
#include "util/atomic_file.h"
#include "util/format.h"
#include "util/ghelper.h"
#include "util/log.h"

namespace fs = std::filesystem;

namespace {

using resource_paths::DataFolder;

// Journal paths were checked when written; a tampered journal still may not leave the data folder.
bool SafeRelative(const std::string& path) { return IsSafeEntryName(path); }

// A new version may put a file where the old one had a folder, or the other
// way round. What is in the way belongs to the old version only (the new one
// cannot have both), so it goes: a file (or link) where a folder goes...
void ClearTheWayTo(const std::string& relativeFolder) {
    std::error_code ec;
    fs::path at = DataFolder();
    for (const fs::path& part : fs::path(relativeFolder)) {
        at /= part;
        if (fs::exists(fs::symlink_status(at, ec)) && !fs::is_directory(fs::symlink_status(at, ec))) {
            util::LogInfo("[Updater] install: {0} makes way for a folder", at.string());
            fs::remove(at, ec);
            break;
        }
    }
}

// ...and a folder where a file goes.
void ClearFolderAt(const fs::path& to) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(to, ec))) {
        util::LogInfo("[Updater] install: folder {0} makes way for a file", to.string());
        fs::remove_all(to, ec);
    }
}

// The folders of one install's moves are made ready once each; most moves then
// cost one rename. A thousand small files are a thousand moves.
util::Status ApplyMove(const InstallJournal::Move& move, std::set<std::string>& readyFolders) {
    const fs::path from = DataFolder() / move.from;
    const fs::path to = DataFolder() / move.to;
    std::error_code ec;
    if (const std::string folder = fs::path(move.to).parent_path().string(); readyFolders.insert(folder).second) {
        ClearTheWayTo(folder);
        fs::create_directories(to.parent_path(), ec);
    }
    fs::rename(from, to, ec);  // replaces the old file in one step
    if (!ec) return util::Status();
    if (fs::is_regular_file(from, ec)) {
        ClearFolderAt(to);
        fs::rename(from, to, ec);
        if (ec)
            return util::Failure{
                Format("[Updater] install: cannot move {0} to {1}: {2}", move.from, move.to, ec.message())};
        return util::Status();
    }
    // Moved before the interruption.
    if (GHelper::TryComputeFileChecksum(to.string()) == move.checksum) return util::Status();
    return util::Failure{
        Format("[Updater] install: {0} is missing and {1} is not its content", move.from, move.to)};
}

// A folder this install brings whole: it does not exist yet, and its staged
// copy holds exactly the files moved into it, none of them a folder. One rename
// of the staged folder then moves them all (a first update into an empty data
// folder is a thousand moves otherwise). Moves of other folders, and a journal
// finished at the next start, go file by file: a move whose file is in place
// already is recognised by its checksum.
class WholeFolders {
public:
    explicit WholeFolders(const std::vector<InstallJournal::Move>& moves) {
        for (const InstallJournal::Move& move : moves) {
            const fs::path from(move.from), to(move.to);
            if (from.filename() != to.filename() || to.parent_path().empty()) continue;
            Group& group = groups_[{from.parent_path().string(), to.parent_path().string()}];
            group.names.insert(to.filename().string());
        }
    }

    // True when the move's file is in place after its folder moved whole (the
    // first move of a folder tries it).
    bool Moved(const InstallJournal::Move& move) {
        const fs::path from(move.from), to(move.to);
        auto it = groups_.find({from.parent_path().string(), to.parent_path().string()});
        if (it == groups_.end() || from.filename() != to.filename()) return false;
        Group& group = it->second;
        if (!group.tried) {
            group.tried = true;
            group.moved = MoveWhole(it->first.first, it->first.second, group.names);
        }
        return group.moved;
    }

private:
    struct Group {
        std::set<std::string> names;
        bool tried = false;
        bool moved = false;
    };

    static bool MoveWhole(const std::string& fromFolder, const std::string& toFolder,
                          const std::set<std::string>& names) {
        const fs::path from = DataFolder() / fromFolder;
        const fs::path to = DataFolder() / toFolder;
        std::error_code ec;
        ClearTheWayTo(toFolder);
        if (fs::exists(fs::symlink_status(to, ec))) return false;
        size_t found = 0;
        for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->is_symlink(ec) || !names.count(it->path().filename().string()))
                return false;
            ++found;
        }
        if (ec || found != names.size()) return false;
        fs::create_directories(to.parent_path(), ec);
        fs::rename(from, to, ec);
        return !ec;
    }

    std::map<std::pair<std::string, std::string>, Group> groups_;
};

util::Status Stopped(int32_t step) { return util::Failure{Format("[Updater] install stopped after step {0}", step)}; }

}  // namespace

std::string InstallJournal::Path() { return (DataFolder() / "update.journal").string(); }
std::string InstallJournal::ReleaseRecordPath() { return (DataFolder() / kReleaseRecordFile).string(); }
std::string InstallJournal::StagingRoot() { return (DataFolder() / kStagingFolder).string(); }

std::string InstallJournal::ToJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("version");
    w.Int(version);
    w.Key("manifest");
    w.String(manifest.data(), static_cast<rapidjson::SizeType>(manifest.size()));
    auto moveList = [&w](const char* key, const std::vector<Move>& list) {
        w.Key(key);
        w.StartArray();
        for (const Move& m : list) {
            w.StartObject();
            w.Key("from");
            w.String(m.from.data(), static_cast<rapidjson::SizeType>(m.from.size()));
            w.Key("to");
            w.String(m.to.data(), static_cast<rapidjson::SizeType>(m.to.size()));
            w.Key("checksum");
            w.Uint(m.checksum);
            w.EndObject();
        }
        w.EndArray();
    };
    moveList("moves", moves);
    auto strings = [&w](const char* key, const std::vector<std::string>& list) {
        if (list.empty()) return;
        w.Key(key);
        w.StartArray();
        for (const std::string& item : list) w.String(item.data(), static_cast<rapidjson::SizeType>(item.size()));
        w.EndArray();
    };
    if (!finals.empty()) moveList("finals", finals);
    strings("removes", removes);
    strings("clears", clears);
    if (!release.empty()) {
        w.Key("release");
        w.String(release.data(), static_cast<rapidjson::SizeType>(release.size()));
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::optional<InstallJournal> InstallJournal::FromJson(const std::string& text) {
    rapidjson::Document doc;
    if (!engine::json::Parse(doc, text) || !doc.IsObject()) return std::nullopt;
    auto version = doc.FindMember("version");
    auto manifest = doc.FindMember("manifest");
    auto moves = doc.FindMember("moves");
    if (version == doc.MemberEnd() || !version->value.IsInt() || manifest == doc.MemberEnd() ||
        !manifest->value.IsString() || moves == doc.MemberEnd() || !moves->value.IsArray())
        return std::nullopt;
    InstallJournal journal;
    journal.version = version->value.GetInt();
    journal.manifest.assign(manifest->value.GetString(), manifest->value.GetStringLength());
    auto readMoves = [](const rapidjson::Value& list, std::vector<Move>& into) {
        for (const auto& m : list.GetArray()) {
            if (!m.IsObject() || !m.HasMember("from") || !m["from"].IsString() || !m.HasMember("to") ||
                !m["to"].IsString() || !m.HasMember("checksum") || !m["checksum"].IsUint())
                return false;
            Move move{m["from"].GetString(), m["to"].GetString(), m["checksum"].GetUint()};
            if (!SafeRelative(move.from) || !SafeRelative(move.to)) return false;
            into.push_back(std::move(move));
        }
        return true;
    };
    if (!readMoves(moves->value, journal.moves)) return std::nullopt;
    if (auto finals = doc.FindMember("finals"); finals != doc.MemberEnd()) {
        if (!finals->value.IsArray() || !readMoves(finals->value, journal.finals)) return std::nullopt;
    }
    // The optional keys: absent in an update's journal of an older build.
    for (auto [key, list] : {std::pair{"removes", &journal.removes}, std::pair{"clears", &journal.clears}}) {
        auto found = doc.FindMember(key);
        if (found == doc.MemberEnd()) continue;
        if (!found->value.IsArray()) return std::nullopt;
        for (const auto& item : found->value.GetArray()) {
            if (!item.IsString()) return std::nullopt;
            std::string path(item.GetString(), item.GetStringLength());
            if (!SafeRelative(path)) return std::nullopt;
            list->push_back(std::move(path));
        }
    }
    if (auto release = doc.FindMember("release"); release != doc.MemberEnd()) {
        if (!release->value.IsString()) return std::nullopt;
        journal.release.assign(release->value.GetString(), release->value.GetStringLength());
    }
    return journal;
}

std::optional<InstallJournal> InstallJournal::Read() {
    std::error_code ec;
    if (!fs::exists(Path(), ec)) return std::nullopt;
    std::string text;
    if (auto bytes = std::ifstream(Path(), std::ios::binary); bytes) {
        text.assign(std::istreambuf_iterator<char>(bytes), std::istreambuf_iterator<char>());
    }
    return FromJson(text);
}

util::Status InstallJournal::Install(int32_t stopAfterStep) const {
    StepBudget budget(stopAfterStep);
    if (stopAfterStep == 0) return Stopped(0);
    util::Result<InstallJournal> ready = Prepare();
    if (!ready) return ready.failure();
    if (util::Status written = AtomicFile::Write(Path(), ready->ToJson()); !written)
        return util::Failure{Format("[Updater] install journal {0}: {1}", Path(), written.error())};
    if (!budget.Done()) return Stopped(stopAfterStep);
    util::Status files = ready->InstallFiles(budget);
    return files ? ready->FinishInstall(budget) : files;
}

util::Result<InstallJournal> InstallJournal::Prepare() const {
    InstallJournal ready = *this;
    if (!finals.empty()) return ready;
    const fs::path folder = DataFolder() / kPreparedFolder;
    std::error_code ec;
    fs::create_directories(folder, ec);
    auto prepare = [&](const std::string& name, const std::string& to, const std::string& text) -> util::Status {
        const fs::path at = folder / name;
        if (util::Status written = AtomicFile::Write(at.string(), text); !written)
            return util::Failure{Format("[Updater] install cannot prepare {0}: {1}", at.string(), written.error())};
        ready.finals.push_back(
            {(fs::path(kPreparedFolder) / name).generic_string(), to, GHelper::CrcHash(std::string_view(text))});
        return util::Status();
    };
    const std::string manifestName = fs::path(XManifest::LocalPath()).filename().string();
    if (util::Status done = prepare(manifestName, manifestName, manifest); !done) return done.failure();
    if (!release.empty())
        if (util::Status done = prepare(kReleaseRecordFile, kReleaseRecordFile, release); !done) return done.failure();
    // The preferences as they are, but for the version: a save still on its way lands first.
    PrefsHelper::WaitForSaves();
    const std::string prefsName = fs::path(PrefsHelper::FilePath()).filename().string();
    if (util::Status done = prepare(prefsName, prefsName, PrefsHelper::TextWithInt("Version", version)); !done)
        return done.failure();
    ready.manifest.clear();  // in the prepared file: the journal need not hold it twice
    return ready;
}

util::Status InstallJournal::InstallFiles(StepBudget& step) const {
    const int32_t stopAfterStep = step.stopAfter();
    std::set<std::string> readyFolders;
    WholeFolders wholeFolders(moves);
    for (const Move& move : moves) {
        // Moving the manifest now would describe files that are not there; the
        // journal stays, and the next start tries to finish the install.
        if (wholeFolders.Moved(move)) {
            if (!step.Done()) return Stopped(stopAfterStep);
            continue;
        }
        if (util::Status moved = ApplyMove(move, readyFolders); !moved) return moved;
        if (!step.Done()) return Stopped(stopAfterStep);
    }
    for (const std::string& gone : removes) {
        std::error_code ec;
        fs::remove(DataFolder() / gone, ec);
    }
    if (finals.empty()) {
        // An older build's journal holds the manifest's text.
        if (util::Status written = AtomicFile::Write(XManifest::LocalPath(), manifest); !written)
            return util::Failure{
                Format("[Updater] install manifest {0}: {1}", XManifest::LocalPath(), written.error())};
    } else if (util::Status moved = ApplyMove(finals.front(), readyFolders); !moved) {
        return moved;
    }
    if (!step.Done()) return Stopped(stopAfterStep);
    return util::Status();
}

util::Status InstallJournal::FinishInstall(StepBudget& step) const {
    const int32_t stopAfterStep = step.stopAfter();
    if (finals.empty()) {
        Updater::SaveLocalVersion(version);
        if (util::Status written = release.empty() ? util::Status() : AtomicFile::Write(ReleaseRecordPath(), release);
            !written)
            return util::Failure{
                Format("[Updater] install release record {0}: {1}", ReleaseRecordPath(), written.error())};
    } else {
        // The release record and the version, one step: the record describes the version recorded.
        std::set<std::string> readyFolders;
        for (size_t i = 1; i < finals.size(); ++i)
            if (util::Status moved = ApplyMove(finals[i], readyFolders); !moved) return moved;
        PrefsHelper::SetInt("Version", version);
    }
    if (!step.Done()) return Stopped(stopAfterStep);
    std::error_code ec;
    fs::remove(Path(), ec);
    if (!step.Done()) return Stopped(stopAfterStep);
    fs::remove_all(StagingRoot(), ec);
    fs::remove_all(DataFolder() / kPreparedFolder, ec);
    for (const std::string& folder : clears) fs::remove_all(DataFolder() / folder, ec);
    return util::Status();
}

void InstallJournal::LogFailure(const util::Status& failure, int32_t version) {
    util::LogError("{0}", failure.error());
    if (Pending()) util::LogError("[Updater] install of version {0} stopped; the next start finishes it", version);
}

bool InstallJournal::Pending() {
    std::error_code ec;
    return fs::exists(Path(), ec);
}

bool InstallJournal::RollForward() {
    if (!Pending()) return false;
    std::optional<InstallJournal> journal = Read();
    if (!journal) {
        util::LogError("[Updater] damaged install journal {0} dropped", Path());
        std::error_code ec;
        fs::remove(Path(), ec);
        return false;
    }
    util::LogInfo("[Updater] finishing the interrupted install of version {0}", journal->version);
    // Renames and removals only: a full disk that stopped the install does not stop this.
    StepBudget budget(-1);
    util::Status installed = journal->InstallFiles(budget);
    if (installed) installed = journal->FinishInstall(budget);
    if (!installed) LogFailure(installed, journal->version);
    return installed.ok();
}
