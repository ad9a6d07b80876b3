// The download step of the resource update: the changed entries several at a
// time into the staging folder (resuming partial files, retrying failures),
// each verified by CRC-32 and compressed ones unpacked. The transfers run on
// the network thread; the checks, in a few milliseconds per frame, on the main
// thread, but for reading back big files and unpacking, which go to a worker.
#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <map>
#include <set>

#include "engine/engine.h"
#include "engine/time.h"
#include "update/entry_digest.h"
#include "update/entry_retries.h"
#include "update/entry_unpack.h"
#include "update/install_journal.h"
#include "update/off_thread.h"
#include "update/parallel_downloads.h"
#include "update/resource_paths.h"
#include "update/resource_update.h"
#include "util/format.h"
#include "util/ghelper.h"
#include "util/log.h"

namespace fs = std::filesystem;
using EntryType = XManifest::EntryType;

namespace {

// Our own suffix for a file still being written.
constexpr const char* kPartialSuffix = ".temp";

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void Remove(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

int64_t FileLength(const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    return ec ? 0 : static_cast<int64_t>(size);
}

bool Move(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) util::LogError("UpdateResource: cannot move {0} to {1}: {2}", from, to, ec.message());
    return !ec;
}

// The files below the staging folder, by full path.
std::set<std::string> StagedFiles() {
    std::set<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(resource_paths::DataFolder() / InstallJournal::kStagingFolder, ec), end;
         !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.insert(it->path().string());
    return files;
}

// What one frame spends verifying and staging arrived entries at most; the
// rest waits for the next frame (a burst of small files must not make one
// long frame).
constexpr auto kVerifyBudget = std::chrono::milliseconds(12);

}  // namespace

// An entry whose bytes are in (or could not be fetched), waiting to be verified.
struct ResourceUpdate::Arrived {
    XManifest::EntryDiff record;
    std::string staged;           // where the verified file waits for the install
    std::string temp;             // where the download lands
    bool checkStaged = false;     // a copy an earlier run staged, to be checked
    bool alreadyDone = false;     // a verified copy was staged before
    bool finished = false;        // the download completed
    std::string failure;          // why it did not
    std::optional<uint32_t> crc;  // of the downloaded file, computed as it arrived
};

struct ResourceUpdate::Transfers {
    struct InFlight {
        Arrived item;
        int64_t partial = 0;  // bytes kept from an earlier attempt
        int64_t lastBytes = 0;
        float stallTimer = 0;  // since the last 5 % step of the entry
        float elapsed = 0;     // game time of this attempt
        int32_t step = -1;     // the last 5 % step seen
        // What the transfer counts for in the progress: never more than the
        // entry (a server ignoring the range sends it whole after the partial).
        uint64_t Held() const {
            return std::min<uint64_t>(static_cast<uint64_t>(partial + lastBytes), item.record.remote->size);
        }
    };

    explicit Transfers(size_t window) : downloads(window) {}
    bool Busy() const { return !inFlight.empty() || !arrived.empty(); }

    ParallelDownloads downloads;
    std::map<uint64_t, InFlight> inFlight;
    std::deque<Arrived> arrived;
    EntryRetries retries;
    uint64_t nextJob = 0;
    // What earlier runs left in the staging folder, listed once: looking up
    // each name while the downloads create files there would queue behind them.
    std::set<std::string> leftOver = StagedFiles();
    std::set<std::string> folders;  // made already
    float reportedProgress = -1;
    bool diskFull = false;
    std::string abandoned;  // why the run gives up on a slow link; empty: it does not
};

// Until every changed entry is staged, or the run is abandoned: each frame the
// queued entries are handed to the downloads, what ended is verified, and the
// running transfers are watched. Nothing is installed here.
engine::Task<util::Status> ResourceUpdate::DownloadAndStage() {
    Transfers transfers(_window);
    _progress.StartClock(engine::Time::realtimeSinceStartup());
    int32_t watchedFrame = -1;
    while (!_queue.empty() || transfers.Busy()) {
        StartQueued(transfers);
        TakeTransferEvents(transfers);
        util::Status verified = co_await VerifyArrived(transfers);
        if (transfers.diskFull) {
            _exit = Exit::DiskFull;
            co_return util::Failure{"UpdateResource: the disk is full; nothing is installed"};
        }
        if (!verified) {
            // Verified staged files and partial downloads stay for the next run.
            transfers.downloads.CancelAll();
            co_return verified;
        }
        if (watchedFrame != engine::Time::frameCount()) {  // stall timers count frames
            watchedFrame = engine::Time::frameCount();
            WatchTransfers(transfers);
            _spentSeconds += engine::Time::deltaTime();
            if (_spentSeconds > _totalSeconds && transfers.abandoned.empty())
                transfers.abandoned =
                    Format("UpdateResource: the update took more than {0} s; it is abandoned and nothing is installed",
                           _totalSeconds);
        }
        if (!transfers.abandoned.empty()) {
            transfers.downloads.CancelAll();  // partial files stay for the next run
            co_return util::Failure{transfers.abandoned};
        }
        if (_queue.empty() && !transfers.Busy()) break;
        // The frame's spare time goes to the next ends: the last files of a run
        // are staged, and installed, in the frame they arrive.
        const auto spareUntil = engine::Engine::SpareTimeEnd();
        if (transfers.arrived.empty() && std::chrono::steady_clock::now() < spareUntil &&
            transfers.downloads.WaitForAnEnd(spareUntil))
            continue;
        co_await engine::NextFrame{};
    }
    co_return util::Status();
}

// Everything queued goes to the downloads (they hold back what is beyond the
// window); what needs no transfer goes straight on to be verified.
void ResourceUpdate::StartQueued(Transfers& transfers) {
    while (!_queue.empty()) {
        XManifest::EntryDiff record = _queue.front();
        _queue.pop_front();
        if (record.type == EntryType::Scene) {
            _updateList.push_back(record);
            util::LogVerbose("UpdateResource: {0} scene config add to update list.", record.remote->name);
            continue;
        }
        const XManifest::Entry& entry = *record.remote;
        Arrived item;
        item.record = record;
        item.staged = (resource_paths::DataFolder() / resource_paths::Staged(entry)).string();
        item.temp = item.staged + kPartialSuffix;
        if (std::string folder = fs::path(item.staged).parent_path().string(); transfers.folders.insert(folder).second) {
            std::error_code ec;
            fs::create_directories(folder, ec);
        }
        if (transfers.leftOver.count(item.staged) && Exists(item.staged)) {
            item.checkStaged = true;  // read back with the arrivals, maybe off the main thread
            transfers.arrived.push_back(std::move(item));
            continue;
        }
        StartTransfer(transfers, std::move(item));
    }
}

// The download of an entry, continuing what an earlier run left.
void ResourceUpdate::StartTransfer(Transfers& transfers, Arrived item) {
    const XManifest::Entry& entry = *item.record.remote;
    const int64_t partial = transfers.leftOver.count(item.temp) && Exists(item.temp) ? FileLength(item.temp) : 0;
    if (partial > 0 && static_cast<uint64_t>(partial) >= entry.size) {
        item.finished = true;  // received whole before an interruption; verified next
        transfers.arrived.push_back(std::move(item));
        return;
    }
    const std::string url = (entry.Type() == EntryType::Pack ? _bundleRoot : _resRoot) + entry.name + "." +
                            std::to_string(entry.checksum);
    const uint64_t job = transfers.nextJob++;
    // An entry is never more than the manifest says: an endless body stops there.
    const auto size = static_cast<int64_t>(entry.size);
    transfers.downloads.Add({job, url, item.temp, partial > 0 ? partial : -1, size, std::max<int64_t>(size, 1)});
    transfers.inFlight.emplace(job, Transfers::InFlight{std::move(item), partial});
}

// A verified copy from an earlier run is used as it is; a staged file that
// fails its check goes.
engine::Task<bool> ResourceUpdate::ReuseStaged(const Arrived& item) {
    const XManifest::Entry& entry = *item.record.remote;
    const std::optional<uint32_t> checksum = co_await ReadBackChecksum(item.staged, &GHelper::TryComputeFileChecksum);
    if (checksum == entry.checksum) {
        util::LogVerbose("UpdateResource: {0} already downloaded. size({1})", entry.name, entry.size);
        co_return true;
    }
    Remove(item.staged);
    util::LogVerbose("UpdateResource: {0} delete unfinished download.", entry.name);
    co_return false;
}

// Transfers that started or ended since the last frame.
void ResourceUpdate::TakeTransferEvents(Transfers& transfers) {
    for (ParallelDownloads::Event& event : transfers.downloads.TakeEvents()) {
        auto it = transfers.inFlight.find(event.id);
        if (it == transfers.inFlight.end()) continue;
        const XManifest::Entry& entry = *it->second.item.record.remote;
        if (event.kind == ParallelDownloads::Event::Kind::Started) {
            util::LogVerbose("UpdateResource: {0} start download. size({1})", entry.name, entry.size);
            continue;
        }
        _progress.TransferEnded(it->second.Held());
        Arrived item = std::move(it->second.item);
        item.finished = event.succeeded();
        item.failure = std::move(event.errorText);
        item.crc = event.fileCrc32;
        transfers.inFlight.erase(it);
        transfers.arrived.push_back(std::move(item));
    }
}

// Verifies and stages what arrived, and decides about each failure: retried
// at the end of the queue, or the run abandoned.
engine::Task<util::Status> ResourceUpdate::VerifyArrived(Transfers& transfers) {
    const auto start = std::chrono::steady_clock::now();
    while (!transfers.arrived.empty() && std::chrono::steady_clock::now() - start < kVerifyBudget) {
        Arrived item = std::move(transfers.arrived.front());
        transfers.arrived.pop_front();
        if (item.checkStaged) {
            const bool reused = co_await ReuseStaged(item);
            if (!reused) {
                item.checkStaged = false;
                StartTransfer(transfers, std::move(item));
                continue;
            }
            item.alreadyDone = true;
        }
        const XManifest::EntryDiff record = item.record;
        const Verified verified = co_await VerifyAndStage(item);
        if (verified == Verified::DiskFull) {
            transfers.diskFull = true;
            co_return util::Status();  // the caller ends the run as a full disk
        }
        const bool staged = verified == Verified::Staged;
        if (staged) _progress.EntryDone(record.remote->size);
        else Remove(item.temp);

        _progress.SampleSpeed(engine::Time::realtimeSinceStartup());
        Report(Stage::DownloadRes, _progress.Fraction(),
               Format("{0:0.00}M    {1} ", _progress.totalMegabytes(), _progress.speedText()));
        if (staged) continue;
        if (transfers.retries.Failed(record.remote.get())) {
            _queue.push_back(record);
            continue;
        }
        co_return util::Failure{Format(
            "UpdateResource: {0} failed again; the update is abandoned and nothing is installed", record.remote->name)};
    }
    co_return util::Status();
}

// Checks one arrived entry and moves its verified content into the staging
// folder; a failure is logged here.
engine::Task<ResourceUpdate::Verified> ResourceUpdate::VerifyAndStage(const Arrived& item) {
    const XManifest::EntryDiff& record = item.record;
    const XManifest::Entry& entry = *record.remote;
    if (item.alreadyDone) {
        const bool matches = co_await CheckDigest(item, item.staged);
        if (matches) {
            _updateList.push_back(record);
            co_return Verified::Staged;
        }
        Remove(item.staged);
    } else if (!item.finished) {
        util::LogError("UpdateResource: {0} download failed, reason : {1} .", entry.name,
                       item.failure.empty() ? std::string("unknown") : item.failure);
    } else if (entry.compressionType == XManifest::CompressionType::None) {
        // A continued download is read back: only its new bytes went past the CRC.
        uint32_t actual = item.crc.value_or(0);
        if (!item.crc) actual = co_await ReadBackChecksum(item.temp, &GHelper::ComputeFileChecksum);
        bool matches = false;
        if (actual == entry.checksum) matches = co_await CheckDigest(item, item.temp);
        if (actual != entry.checksum) {
            util::LogError("UpdateResource: {0} checksum error {1} : {2} .", entry.name, entry.checksum, actual);
        } else if (matches && Move(item.temp, item.staged)) {
            _updateList.push_back(record);
            util::LogInfo("UpdateResource: {0} download done. add to update list", entry.name);
            co_return Verified::Staged;
        }
    } else if (entry.compressionType == XManifest::CompressionType::Zip) {
        co_return co_await StageUnpacked(item);
    } else {
        util::LogError("UpdateResource: {0} compressionType error .", entry.name);
    }
    co_return Verified::Failed;
}

// A Zip entry: unpacked beside its download (transfers go on meanwhile), and
// the unpacked content verified.
engine::Task<ResourceUpdate::Verified> ResourceUpdate::StageUnpacked(const Arrived& item) {
    const XManifest::Entry& entry = *item.record.remote;
    const std::string target = item.temp + kPartialSuffix;
    const uint64_t bound = std::min<uint64_t>(_unpackMaxBytes, _unpackRatio * entry.size);
    const UnpackResult unpacked = co_await UnpackEntry(item.temp, target, bound);
    if (unpacked == UnpackResult::DiskFull) {
        Remove(target);
        co_return Verified::DiskFull;
    }
    Verified verified = Verified::Failed;
    if (unpacked == UnpackResult::Good) {
        const uint32_t actual = co_await ReadBackChecksum(target, &GHelper::ComputeFileChecksum);
        bool matches = false;
        if (actual == entry.checksum) matches = co_await CheckDigest(item, target);
        if (actual != entry.checksum) {
            util::LogError("UpdateResource: {0} checksum error {1} : {2} .", entry.name, entry.checksum, actual);
        } else if (matches && Move(target, item.staged)) {
            Remove(item.temp);
            _updateList.push_back(item.record);
            util::LogInfo("UpdateResource: zip {0} download done. add to update list", entry.name);
            verified = Verified::Staged;
        }
    } else {
        util::LogError("UpdateResource: {0} unzip error.", entry.name);
    }
    Remove(target);
    co_return verified;
}

engine::Task<bool> ResourceUpdate::CheckDigest(const Arrived& item, const std::string& path) {
    co_return co_await CheckEntryDigest(*item.record.remote, path, "UpdateResource");
}

// Progress and speed of the running transfers, and the ones that stalled: a
// transfer that made no 5 % step for the stall time (game time) is cancelled
// (it then ends as failed and is retried); one slower than the minimum rate
// abandons the update.
void ResourceUpdate::WatchTransfers(Transfers& transfers) {
    std::vector<uint64_t> stalled;
    const float delta = engine::Time::deltaTime();
    uint64_t running = 0;
    transfers.downloads.ForEachRunning([&](uint64_t job, int64_t bytes) {
        auto it = transfers.inFlight.find(job);
        if (it == transfers.inFlight.end()) return;
        Transfers::InFlight& flight = it->second;
        flight.lastBytes = bytes;
        const uint64_t size = flight.item.record.remote->size;
        // The downloader notifies every 5 %: only such a step shows progress,
        // so a byte now and then does not keep a transfer alive.
        const auto step = static_cast<int32_t>(size == 0 ? 20 : flight.Held() * 20 / size);
        if (step > flight.step) {
            flight.step = step;
            flight.stallTimer = 0;
        } else if ((flight.stallTimer += delta) > _stallSeconds) {
            flight.stallTimer = 0;
            stalled.push_back(job);
        }
        flight.elapsed += delta;
        const double allowed = _stallSeconds + static_cast<double>(size) / static_cast<double>(_minBytesPerSecond);
        if (flight.elapsed > allowed && transfers.abandoned.empty())
            transfers.abandoned = Format(
                "UpdateResource: {0} arrives slower than {1} bytes/s; the update is abandoned and nothing is installed",
                flight.item.record.remote->name, _minBytesPerSecond);
        running += flight.Held();
    });
    for (uint64_t job : stalled) {
        util::LogVerbose("UpdateResource: {0} download freezed", transfers.inFlight.at(job).item.record.remote->name);
        transfers.downloads.Cancel(job);
    }
    _progress.SetRunning(running);
    const float progress = _progress.Fraction();
    if (progress > transfers.reportedProgress && !transfers.inFlight.empty()) {
        _progress.SampleSpeed(engine::Time::realtimeSinceStartup());
        Report(Stage::DownloadRes, progress,
               Format("{0:0.00}M    {1}", _progress.totalMegabytes(), _progress.speedText()));
        transfers.reportedProgress = progress;
    }
}
