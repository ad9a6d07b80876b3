/*
 * Copies the resources packaged with the game into a writable cache folder, either entry by entry
 * from the application archive or in bulk from a second archive nested in it. CheckDataIntegrity
 * looks up the manifest's packs in that folder by name and picks how much of the nested archive to
 * unpack again. Copies are written through CacheFile, so a target appears under its own name only
 * at Commit. The long operations are coroutines that give frames back between pieces of work. The
 * folder paths they share are filled by InitializeStatics, which Instance() and Reset() run, so
 * OutCachePath() is empty before the first of those calls.
 */
#include "update/process_pack_res.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/coroutine_helper.h"
#include "engine/application.h"
#include "engine/net/http_client.h"
#include "engine/services.h"
#include "util/entry_name.h"
#include "util/log.h"
#include "util/zip_archive.h"

namespace fs = std::filesystem;
using M = XManifest;
using Stage = Updater::UpdateStage;

namespace {

// Splits at either kind of slash: "bundle/ui" gives "ui", a name without a slash comes back whole,
// and a folder name such as "ui/" gives an empty string, which callers must expect.
std::string LastElement(const std::string& name) {
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Where an entry lies in the packaged data folder: packs in its "bundle" folder.
std::string PackagedPath(const M::Entry& entry) {
    return entry.Type() == M::EntryType::Pack ? "bundle/" + entry.name : entry.name;
}

std::string CachePath(const std::string& name) { return (fs::path(ProcessPackRes::OutCachePath()) / name).string(); }

// The error_code form does not throw for a file system error; a path that cannot be examined
// counts as absent.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// Best effort: a file that is already gone is no error, and other failures are dropped, so callers
// cannot tell whether the file is still there.
void Remove(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// A file written under a temporary name and renamed over the target when whole.
class CacheFile {
public:
    // The temporary lies beside the target ("ui" is written as "ui.temp"), which keeps the final
    // rename inside one folder. Opening truncates, so what a killed run left under that name is
    // not appended to.
    explicit CacheFile(std::string target) : target_(std::move(target)), temp_(target_ + ".temp") {
        out_.open(temp_, std::ios::binary | std::ios::trunc);
        if (!out_) error_ = errno;
    }
    // Without a successful Commit the temporary is removed, so callers give up on a file simply by
    // leaving the scope. The stream is closed first, because some platforms refuse to delete an
    // open file.
    ~CacheFile() {
        if (!committed_) {
            out_.close();
            Remove(temp_);
        }
    }
    bool Write(const uint8_t* data, size_t size) {
        if (error_) return false;
        out_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        // A stream may fail without setting errno. EIO stands in then, since a zero error_ means
        // no failure, and a failure recorded here makes later Write and Commit calls return false.
        if (!out_) error_ = errno ? errno : EIO;
        return !error_;
    }
    bool Commit() {
        // Closing flushes what the stream still buffers, so a full disk may show only here, after
        // every Write succeeded. It must come before the rename, or an incomplete file could take
        // the target's name.
        out_.close();
        if (!error_ && out_.fail()) error_ = errno ? errno : EIO;
        if (error_) return false;
        std::error_code ec;
        fs::rename(temp_, target_, ec);
        if (ec) error_ = ec.value();
        committed_ = !ec;
        return committed_;
    }
    // Why the last step failed, as a message; "Disk full" when the device ran out of space.
    std::string ErrorText() const {
        const bool full = error_ == ENOSPC || error_ == EDQUOT;
        // With no error recorded, for instance when the caller failed before writing anything, the
        // text falls back to the one for EIO.
        return (full ? "Disk full: " : "") + std::string(std::strerror(error_ ? error_ : EIO)) + " (" + target_ + ")";
    }
    bool DiskFull() const { return error_ == ENOSPC || error_ == EDQUOT; }

private:
    std::string target_;
    std::string temp_;
    std::ofstream out_;
    int error_ = 0;
    bool committed_ = false;
};

// An empty total counts as finished, which avoids dividing zero by zero.
float Fraction(size_t count, size_t total) {
    return total == 0 ? 1.0f : static_cast<float>(count) / static_cast<float>(total);
}

}  // namespace

// The names and folders the extraction uses, and the instance made from them.
// The process root holds them: the packaged data is extracted once per process.
struct ProcessPackRes::Shared {
    std::string bundleZipName = "bundlezip";
    std::string lzmaSubfix = "_boom";
    std::string outCachePath;
    std::string packPathPrefix;
    std::unique_ptr<ProcessPackRes> instance;
};

// Returns a reference into the process-wide record, so a value assigned through the accessors
// below is seen by all later calls.
ProcessPackRes::Shared& ProcessPackRes::Paths() { return engine::Services::Current().Get<Shared>(); }

std::string& ProcessPackRes::BundleZipName() { return Paths().bundleZipName; }
std::string& ProcessPackRes::BundleLZMASubfix() { return Paths().lzmaSubfix; }
std::string& ProcessPackRes::OutCachePath() { return Paths().outCachePath; }
const std::string& ProcessPackRes::packPathPrefix() { return Paths().packPathPrefix; }

// Made on first use. The paths are set before the instance exists, so a caller that holds it can
// rely on OutCachePath().
ProcessPackRes& ProcessPackRes::Instance() {
    Shared& shared = Paths();
    if (!shared.instance) {
        InitializeStatics();
        shared.instance.reset(new ProcessPackRes());
    }
    return *shared.instance;
}

// Assigns over the existing object instead of replacing it: references handed out by Instance()
// stay valid and see the newly read paths.
void ProcessPackRes::Reset() {
    ProcessPackRes& instance = Instance();
    InitializeStatics();
    instance = ProcessPackRes();
}

ProcessPackRes::ProcessPackRes()
    : _rootPath(engine::Application::StreamingAssetsPath()), _dataPath(engine::Application::DataPath()) {}

void ProcessPackRes::InitializeStatics() {
    OutCachePath() = (fs::path(engine::Application::PersistentDataPath()) / ACT_CACHE).string();
    Paths().packPathPrefix.clear();
    try {
        // "jar:file:///data/app/game.apk!/assets" -> "assets".
        const std::string& root = engine::Application::StreamingAssetsPath();
        const size_t bang = root.find('!');
        // Exactly one '!' is accepted. With none, or with a second one as in an archive inside an
        // archive, the prefix stays empty and InArchive returns names unchanged.
        if (bang != std::string::npos && root.find('!', bang + 1) == std::string::npos) {
            std::string prefix = root.substr(bang + 1);
            while (!prefix.empty() && (prefix.front() == '\\' || prefix.front() == '/' || prefix.front() == '!'))
                prefix.erase(0, 1);
            Paths().packPathPrefix = prefix;
        }
        // An empty data path would make the cache path relative, and the folder would be created
        // in whatever the working directory is.
        if (!engine::Application::PersistentDataPath().empty() && !Exists(OutCachePath()))
            fs::create_directories(OutCachePath());
    } catch (const std::exception& e) {
        util::LogError("[ProcessPackRes] {0}", e.what());
    }
}

// With the prefix "assets", "bundle/ui" becomes "assets/bundle/ui", the name under which the
// application archive is searched.
std::string ProcessPackRes::InArchive(const std::string& name) {
    return Paths().packPathPrefix.empty() ? name : Paths().packPathPrefix + "/" + name;
}

bool ProcessPackRes::PackagedDataInsideArchive() const {
    return _dataPath.ends_with(".apk") && _rootPath.starts_with(_jarPrefix);
}

// Tells by presence alone whether the manifest has been copied to the cache; its content is not
// read.
bool ProcessPackRes::CheckFatOut() const { return Exists(CachePath(std::string(M::name))); }

// Removes the folder itself as well, which is why the extraction methods create it again before
// they write.
void ProcessPackRes::DeleteAllCache() {
    std::error_code ec;
    if (fs::exists(OutCachePath(), ec)) fs::remove_all(OutCachePath(), ec);
    if (ec) util::LogError("[ProcessPackRes] cannot delete {0}: {1}", OutCachePath(), ec.message());
}

// The strings are taken by value because the coroutine outlives the caller's expression. Empty
// arguments and an unacceptable name end it without the callback. Otherwise the callback gets the
// target path even when extraction failed, so it must check that the file exists.
engine::Task<> ProcessPackRes::ExternalZipFile(std::string archivePath, std::string fileName, bool isReplaceForce,
                                               FileCallback callback) {
    if (archivePath.empty() || fileName.empty()) co_return;
    if (!IsSafeEntryName(LastElement(fileName))) {
        util::LogError("[ProcessPackRes] {0} is not a file's name; nothing is extracted", fileName);
        co_return;
    }
    const std::string target = CachePath(LastElement(fileName));
    auto done = [&] {
        if (callback) callback(target);
    };
    // A cached copy is kept as it is unless replacement is forced; its size and content are not
    // compared with the archive's.
    if (Exists(target)) {
        if (!isReplaceForce) {
            done();
            co_return;
        }
        Remove(target);
        co_await engine::NextFrame{};
    }
    auto archive = ZipArchive::OpenFile(archivePath);
    const ZipArchive::Entry* entry = archive ? archive->Find(fileName) : nullptr;
    std::unique_ptr<ZipArchive::EntryReader> reader;
    if (entry && !entry->IsFolder()) reader = archive->OpenEntry(*entry);
    if (!reader) {
        if (archive && !entry) util::LogError("[ProcessPackRes] {0} holds no {1}", archivePath, fileName);
        done();
        co_return;
    }
    std::error_code ec;
    fs::create_directories(OutCachePath(), ec);
    CacheFile file(target);
    std::vector<uint8_t> buffer(kCopyBufferSize);
    for (uint64_t copied = 0;;) {
        // An empty result is a failed read and a zero is the end of the data. Only the zero leads
        // to Commit, so a read that breaks off midway never becomes a cached file.
        const auto got = reader->Read(buffer);
        if (!got) break;  // logged by the reader; the temporary goes with `file`
        // Checked before the write: with 100 bytes declared and pieces of 64, the second makes 128
        // and is dropped, and the temporary goes with it.
        if ((copied += *got) > entry->size) {
            util::LogError("[ProcessPackRes] {0} in {1} is longer than the {2} bytes it declares", fileName,
                           archivePath, entry->size);
            break;
        }
        if (*got == 0) {
            if (!file.Commit()) util::LogError("[ProcessPackRes] cannot write {0}", file.ErrorText());
            break;
        }
        if (!file.Write(buffer.data(), *got)) {
            util::LogError("[ProcessPackRes] cannot write {0}", file.ErrorText());
            break;
        }
        // One buffer per frame, so a file of ten buffers takes about ten frames instead of holding
        // up a single one.
        co_await engine::NextFrame{};
    }
    reader.reset();
    done();
}

engine::Task<> ProcessPackRes::ExternalZipFile(std::shared_ptr<M::Entry> entry, FileCallback callback,
                                               bool isReplaceForce) {
    // Outside an application archive there is nothing to unpack, and the task ends without calling
    // the callback.
    if (!entry || !PackagedDataInsideArchive()) co_return;
    co_await ExternalZipFile(_dataPath, InArchive(PackagedPath(*entry)), isReplaceForce, std::move(callback));
}

engine::Task<> ProcessPackRes::ExternalZipFile(std::shared_ptr<M::Entry> entry, bool isReplaceForce) {
    return ExternalZipFile(std::move(entry), nullptr, isReplaceForce);
}

engine::Task<> ProcessPackRes::ExternalZipFileStreaming(std::shared_ptr<M::Entry> entry) {
    if (!entry || entry->location != M::Location::Streaming) co_return;
    co_await ExternalZipFile(std::move(entry), false);
}

// Not forced, so a manifest already in the cache stays in use.
engine::Task<> ProcessPackRes::ExternalZipFat() {
    return ExternalZipFile(_dataPath, InArchive(std::string(M::name)), false, nullptr);
}

// The body is held in memory whole before it is written, unlike the piecewise archive copy. The
// callback gets the target path after a failed request or write too.
engine::Task<> ProcessPackRes::ExternalZipFileUseWWW(std::string url, std::string fileName, FileCallback callback) {
    const std::string target = CachePath(LastElement(fileName));
    if (Exists(target)) {
        if (callback) callback(target);
        co_return;
    }
    auto request = engine::net::HttpClient::Get(url);
    while (!request->isDone()) co_await engine::NextFrame{};
    if (request->error() == engine::net::HttpError::None) {
        std::error_code ec;
        fs::create_directories(OutCachePath(), ec);
        CacheFile file(target);
        const std::string body = request->body();
        const bool ok = file.Write(reinterpret_cast<const uint8_t*>(body.data()), body.size());
        co_await engine::NextFrame{};
        if (!ok || !file.Commit()) util::LogError("[ProcessPackRes] cannot write {0}", file.ErrorText());
    } else {
        util::LogError("Cannot load zip file {0}  reason {1}", url, request->errorText());
    }
    request.reset();
    if (callback) callback(target);
}

// Starts the work and returns at once; nothing here reports its progress or its end to the caller.
void ProcessPackRes::MoveResOutOfPack() { CoroutineHelper::Run(InternalMoveResOutOfPack(nullptr)); }

engine::Task<> ProcessPackRes::MoveResOutOfPackSync(Callback callback) {
    return InternalMoveResOutOfPack(std::move(callback));
}

engine::Task<> ProcessPackRes::InternalMoveResOutOfPack(Callback callback) {
    co_await ExternalZipFat();
    // A copy: entries stay alive while frames pass.
    std::vector<std::shared_ptr<M::Pack>> packs(M::Instance().GetPacks().begin(), M::Instance().GetPacks().end());
    size_t counter = 0;
    for (const auto& pack : packs) {
        // Packs that are not in the streaming location return at once but still count, so the
        // fraction reaches 1 after the last pack.
        co_await ExternalZipFileStreaming(pack);
        if (callback) callback(Stage::ExternalRes, Fraction(++counter, packs.size()));
    }
    if (callback) callback(Stage::ExternalRes, 1.0f);
}

engine::Task<> ProcessPackRes::MoveZipResOutOfPack(Callback callback) {
    return InternalMoveZipResOutOfPack(std::move(callback), {});
}

// An empty list means everything: the manifest is copied first, then every bundle. A filled list
// limits the work to those names and leaves the manifest alone.
engine::Task<> ProcessPackRes::InternalMoveZipResOutOfPack(Callback callback, std::vector<std::string> missing) {
    const bool checkFiles = !missing.empty();
    if (!checkFiles) co_await ExternalZipFat();
    const std::set<std::string> wanted(missing.begin(), missing.end());
    size_t packCount = 0;
    for (const auto& pack : M::Instance().GetPacks())
        if (pack->packageType == M::PackageType::None) ++packCount;
    // Packs already cached count as done. With 10 packs of type None and 3 missing, count starts
    // at 7 and the first one extracted reports 8/10.
    size_t count = checkFiles ? packCount - std::min(packCount, missing.size()) : 0;
    auto report = [&](Stage stage, float progress) {
        if (callback) callback(stage, progress);
    };

    auto app = ZipArchive::OpenFile(_dataPath);
    const ZipArchive::Entry* inner = app ? app->Find(InArchive(BundleZipName())) : nullptr;
    // Without the nested archive the task ends with no report at all, so a caller must not wait
    // for a progress of 1.
    if (!inner || inner->IsFolder()) co_return;
    std::error_code ec;
    fs::create_directories(OutCachePath(), ec);
    auto bundles = app->OpenNested(*inner);
    if (!bundles) co_return;
    std::vector<uint8_t> buffer(kCopyBufferSize);
    for (const ZipArchive::Entry& entry : bundles->Entries()) {
        const std::string name = LastElement(entry.name);
        if (checkFiles && !wanted.contains(name)) continue;
        if (name.empty()) {
            report(Stage::ExternalRes, Fraction(++count, packCount));
            continue;
        }
        // "." and ".." name folders; the cache's manifest is the shipped one's.
        if (!IsSafeEntryName(name) || name == M::name) {
            util::LogError("[ProcessPackRes] {0} skips {1}: not a bundle's name", BundleZipName(), entry.name);
            continue;
        }
        // Declared inside the loop, so that leaving an iteration early, by continue or co_return,
        // discards that entry's temporary.
        CacheFile file(CachePath(name));
        auto reader = bundles->OpenEntry(entry);
        bool ok = reader != nullptr;
        uint64_t copied = 0;
        bool tooLong = false;
        for (std::optional<size_t> got; ok && (got = reader->Read(buffer)) && *got > 0;) {
            // Never more than the entry declares: a lying archive must not fill the disk.
            if ((copied += *got) > entry.size) {
                tooLong = true;
                break;
            }
            ok = file.Write(buffer.data(), *got);
        }
        if (tooLong) {
            util::LogError("[ProcessPackRes] {0} skips {1}: longer than the {2} bytes it declares", BundleZipName(),
                           entry.name, entry.size);
            continue;
        }
        if (!ok || !file.Commit()) {
            util::LogError("_InternalMoveResOutOfPack  Exception : " + file.ErrorText());
            // A failed write ends the whole run, since a full disk would stop the following
            // entries too. The stage tells the caller the cause, and the closing report of 1 is
            // not sent.
            report(file.DiskFull() ? Stage::DiskFull : Stage::Unknown, 0);
            co_return;
        }
        // Frames pass between entries, not within one: a big bundle is unpacked in a single frame.
        co_await engine::WaitForEndOfFrame{};
        report(Stage::ExternalRes, Fraction(++count, packCount));
    }
    report(Stage::ExternalRes, 1.0f);
}

engine::Task<> ProcessPackRes::CheckDataIntegrity(Callback callback) {
    std::vector<std::shared_ptr<M::Pack>> packs(M::Instance().GetPacks().begin(), M::Instance().GetPacks().end());
    size_t total = 0;
    size_t present = 0;
    std::vector<std::string> missing;
    for (const auto& pack : packs) {
        // A cached pack counts whatever its package type, while an absent one counts only with
        // type None. So total may end below the number of packs, and missing holds exactly total
        // minus present names.
        if (Exists(CachePath(pack->name))) {
            ++total;
            ++present;
        } else if (pack->packageType == M::PackageType::None) {
            ++total;
            missing.push_back(pack->name);
        }  // an absent pack of a background category is fetched later, not extracted
        if (callback && total % MAX_LZMA_COUNT == 0) {
            callback(Stage::CheckDataIntegrity, Fraction(total, packs.size()));
            co_await engine::NextFrame{};
        }
    }
    // Also true when no pack counted at all. Past this point missing has at least one name, which
    // matters because an empty list would ask for a full extraction.
    if (total == present) {
        if (callback) callback(Stage::CheckDataIntegrity, 1.0f);
        co_await engine::NextFrame{};
        co_return;
    }
    // Integer division: with 9 counted and 4 present, 3 < 4 extracts just the 5 missing packs.
    // With 3 present, 3 < 3 fails and everything is extracted again, the manifest being copied if
    // absent.
    if (total / 3 < present)
        co_await InternalMoveZipResOutOfPack(callback, std::move(missing));
    else
        co_await MoveZipResOutOfPack(callback);
}
