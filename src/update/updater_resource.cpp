// The resource update: fetch and verify the remote manifest, download the
// changed entries several at a time into the staging folder (resuming partial
// files, retrying failures), verify each by CRC-32, unpack compressed ones one
// archive entry per frame, then install everything crash-consistently
// through the install journal.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "core/app_settings.h"
#include "core/glog.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/net/http_client.h"
#include "engine/time.h"
#include "loading/xloader.h"
#include "update/install_journal.h"
#include "update/updater.h"
#include "update/parallel_downloads.h"
#include "util/format.h"
#include "util/ghelper.h"
#include "util/zip_archive.h"

namespace fs = std::filesystem;
using Stage = Updater::UpdateStage;
using EntryType = XManifest::EntryType;

namespace {

constexpr size_t kSpeedSamples = 10;

fs::path DataFolder() { return fs::path(engine::Application::PersistentDataPath()); }

// Path of an entry relative to the data folder: packs live in "bundle/".
std::string RelativePath(const XManifest::Entry& entry) {
    return entry.Type() == EntryType::Pack ? "bundle/" + entry.name : entry.name;
}

std::string StagedRelative(const XManifest::Entry& entry) {
    return std::string(InstallJournal::kStagingFolder) + "/" + RelativePath(entry);
}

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
    if (ec) GLog::LogError("UpdateResource: cannot move {0} to {1}: {2}", from, to, ec.message());
    return !ec;
}

struct SpeedState {
    float lastAmount = 0;  // MB
    float lastTime = 0;
    float interval = 0.1f;
    int32_t count = 0;
    std::vector<float> ring = std::vector<float>(kSpeedSamples, 0.0f);
    std::string text;
};

enum class UnpackResult { Good, Bad, DiskFull };

// An entry whose bytes are in (or could not be fetched), waiting to be verified.
struct Arrived {
    XManifest::EntryDiff record;
    std::string staged;         // where the verified file waits for the install
    std::string temp;           // where the download lands
    bool alreadyDone = false;   // a verified copy was staged before
    bool finished = false;      // the download completed
    std::string failure;        // why it did not
    std::optional<uint32_t> crc;  // of the downloaded file, computed as it arrived
};

// The files below the staging folder, by full path.
std::set<std::string> StagedFiles() {
    std::set<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(DataFolder() / InstallJournal::kStagingFolder, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file(ec)) files.insert(it->path().string());
    return files;
}

struct InFlight {
    Arrived item;
    int64_t partial = 0;  // bytes kept from an earlier attempt
    int64_t lastBytes = 0;
    float stallTimer = 0;
};

// Unpacks the archive at `archivePath` into `target`, one archive entry per
// frame. Every file entry goes to the same target (the archive carries one file).
engine::Task Unpack(std::string archivePath, std::string target, uint64_t bound, UnpackResult& result) {
    result = UnpackResult::Good;
    std::unique_ptr<ZipArchive> archive = ZipArchive::OpenFile(archivePath);
    if (!archive) {
        result = UnpackResult::Bad;
        co_return;
    }
    for (const ZipArchive::Entry& entry : archive->Entries()) {
        if (!entry.IsFolder()) {
            std::string failure;
            bool diskFull = false;
            if (entry.size > bound) {
                failure = Format("{0} unpacks to {1} bytes, more than the bound of {2}", entry.name, entry.size, bound);
            } else if (std::FILE* out = std::fopen(target.c_str(), "wb")) {
                uint64_t written = 0;
                const bool copied = archive->Copy(entry, [&](std::span<const uint8_t> chunk) {
                    // The declared size may lie: the bound holds for the bytes that really come.
                    if (written + chunk.size() > bound) {
                        failure = Format("{0} unpacks to more than the bound of {1} bytes", entry.name, bound);
                        return false;
                    }
                    if (std::fwrite(chunk.data(), 1, chunk.size(), out) != chunk.size()) {
                        diskFull = errno == ENOSPC;
                        failure = diskFull ? "Disk full" : std::strerror(errno);
                        return false;
                    }
                    written += chunk.size();
                    return true;
                });
                if (std::fclose(out) != 0 && failure.empty()) {
                    diskFull = errno == ENOSPC;
                    failure = diskFull ? "Disk full" : std::strerror(errno);
                }
                if (!copied && failure.empty()) failure = "cannot read " + entry.name;
            } else {
                diskFull = errno == ENOSPC;
                failure = diskFull ? "Disk full" : Format("cannot create {0}: {1}", target, std::strerror(errno));
            }
            if (!failure.empty()) {
                GLog::LogError("{0}", "UpdateResource UnZip Exception : " + failure);
                if (diskFull) {
                    result = UnpackResult::DiskFull;
                    co_return;
                }
                result = UnpackResult::Bad;
            }
        }
        co_await engine::WaitForEndOfFrame{};
    }
}

}  // namespace

std::string Updater::GetResourceFullPath(const XManifest::Entry& entry) {
    if (entry.Type() == EntryType::Scene) return entry.name;
    if (!IsSafeEntryName(entry.name)) {
        GLog::LogError("[Updater] unsafe entry name '{0}'", entry.name);
        return {};
    }
    const fs::path full = DataFolder() / RelativePath(entry);
    std::error_code ec;
    fs::create_directories(full.parent_path(), ec);
    return full.string();
}

uint32_t Updater::getNewVersionFatChecksum() { return _newVersion ? _newVersion->ManifestChecksumGroup.android : 0; }

std::optional<std::string> Updater::decodeRemoteFat(const std::string& bytes) {
    const std::string path = (DataFolder() / "manifest.tmp").string();
    std::error_code ec;
    fs::create_directories(DataFolder(), ec);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return std::nullopt;
    }
    if (GHelper::TryComputeFileChecksum(path) != getNewVersionFatChecksum()) return std::nullopt;
    return bytes;
}

float Updater::CalDownloadAverage(int32_t currentCount, int32_t maxCount, std::vector<float>& list,
                                  float currentSpeed) {
    if (maxCount <= 0) return 0;
    if (list.size() < static_cast<size_t>(maxCount)) list.resize(static_cast<size_t>(maxCount), 0.0f);
    list[static_cast<size_t>(currentCount % maxCount)] = currentSpeed;
    float sum = 0;
    for (int32_t i = 0; i < maxCount; ++i) sum += list[static_cast<size_t>(i)];
    return sum / static_cast<float>(maxCount);
}

bool Updater::CheckStraightDownloadSize(float megabytes, std::function<void(bool, bool)> callback) {
    if (megabytes < kSizeConfirmMegabytes) return true;
    auto confirm = [callback] { if (callback) callback(true, false); };
    auto cancel = [callback] { if (callback) callback(false, true); };
    if (!Dialog() || !Dialog()->Show(Text("overweight"), Format(Text("overweightcontent"), megabytes), Text("confirm"),
                                   Text("cancel"), confirm, cancel))
        confirm();
    return false;
}

engine::Task Updater::DealDownloadSize(float megabytes, std::function<void(bool)> result) {
    auto answer = std::make_shared<std::pair<bool, bool>>(false, false);  // confirm, cancel
    if (CheckStraightDownloadSize(megabytes, [answer](bool confirm, bool cancel) { *answer = {confirm, cancel}; }))
        co_return;
    while (!answer->first && !answer->second) co_await engine::NextFrame{};
    if (result) result(!answer->second);
    if (Dialog()) Dialog()->Close();
}

engine::Task Updater::UpdateResource(ProgressCallback progressCallback) {
    auto report = [&progressCallback](Stage stage, float progress, const std::string& info = "") {
        if (progressCallback) progressCallback(stage, progress, info);
    };
    const std::string platform = XManifest::GetPlatformFolder().value_or("android");
    const std::string resRoot = (_newVersion ? _newVersion->ResRoot : std::string()) + platform + "/";
    const std::string bundleRoot = resRoot + "bundle/";
    const uint32_t fatChecksum = getNewVersionFatChecksum();
    const uint64_t ratio = static_cast<uint64_t>(
        std::max(1, AppSettings::GetInt("update.unpackRatio", static_cast<int32_t>(unpackRatio))));
    const uint64_t maxBytes = static_cast<uint64_t>(
        std::max(0.0, AppSettings::GetDouble("update.unpackMaxBytes", static_cast<double>(unpackMaxBytes))));

    // 1. The remote manifest.
    const float startTime = engine::Time::realtimeSinceStartup();
    report(Stage::FetchFat, 0.8f);
    std::string fatUrl = resRoot + "manifest";
    if (fatChecksum != 0) fatUrl += "." + std::to_string(fatChecksum);
    GLog::Info("Updater.UpdateResource: fetch Manifest {0}", fatUrl);
    engine::net::HttpRequestPtr fatRequest = engine::net::HttpClient::Get(GHelper::NoCacheUrl(fatUrl));
    SpeedState speed;
    speed.lastTime = engine::Time::realtimeSinceStartup();

    // 2.
    while (!fatRequest->isDone()) {
        report(Stage::FetchFat, 0.8f + 0.2f * fatRequest->progress());
        co_await engine::NextFrame{};
    }
    report(Stage::FetchFat, 1.0f);

    // 3.
    std::optional<XManifest::XManifestInfo> remote;
    if (fatRequest->errorText().empty()) {
        std::string text = fatChecksum != 0 ? decodeRemoteFat(fatRequest->body()).value_or("") : fatRequest->body();
        if (text.empty()) GLog::LogError("Updater.UpdateResource: decode remote fat failed. {0}", fatUrl);
        else remote = XManifest::XManifestInfo::Parse(text);  // logs its own error line
        if (!remote) GLog::LogError("UpdaterResource: FAT parse failed.");
    } else {
        GLog::LogError("UpdaterResource: fetch FAT failed. {0}", fatRequest->errorText());
    }

    std::deque<XManifest::EntryDiff> queue;
    std::vector<XManifest::EntryDiff> updateList;
    bool complete = false;
    bool rejected = false;
    uint64_t totalBytes = 0;
    uint64_t downloadedBytes = 0;
    float totalMb = 0;
    float progress = 0;

    if (remote) {
        // 4. Differences.
        queue = XManifest::Instance().GenerateManifestDiff(*remote);
        complete = true;
        // Names become paths below the data folder: one that could leave it fails the run.
        for (const auto& diff : queue) {
            if (diff.type == EntryType::Scene || IsSafeEntryName(diff.remote->name)) continue;
            GLog::LogError("UpdateResource: unsafe entry name '{0}' rejected", diff.remote->name);
            rejected = true;
        }
        if (rejected) {
            queue.clear();
            complete = false;
        } else if (queue.empty()) {
            GLog::Info("UpdateResource: nothing to update!");
        } else {
            for (const auto& diff : queue) totalBytes += diff.remote->size;
            totalMb = static_cast<float>(static_cast<double>(totalBytes) / 1048576.0);
            report(Stage::DownloadRes, 0, Format("{0:0.00}M", totalMb));
            GLog::Info("Updater.UpdateResource: start update download count({0}) total({1}KB)", queue.size(),
                       totalBytes / 1024);

            // 5. Ask before a large download on a mobile network.
            if (engine::Application::InternetReachability() !=
                engine::NetworkReachability::ReachableViaLocalAreaNetwork) {
                bool go = true;
                co_await DealDownloadSize(totalMb, [&go](bool r) { go = r; });
                if (!go) {
                    report(Stage::DownloadRes, 1);
                    co_return;
                }
            }
        }

        // 6. Downloads, several at once; everything that arrives is verified on this thread.
        const size_t window = static_cast<size_t>(
            std::max(1, AppSettings::GetInt("update.parallelDownloads", parallelDownloads)));
        ParallelDownloads downloads(window);
        std::map<uint64_t, InFlight> inFlight;
        std::deque<Arrived> arrived;
        std::map<const XManifest::Entry*, int32_t> failures;
        uint64_t nextJob = 0;
        bool abandoned = false;
        // What earlier runs left in the staging folder, listed once: looking up
        // each name while the downloads create files there would queue behind them.
        const std::set<std::string> leftOver = StagedFiles();
        std::set<std::string> folders;  // made already
        float reportedProgress = -1;
        uint64_t runningBytes = 0;  // received by the running transfers, as of this frame
        // The speed text: an average over the last samples, one every interval
        // (the first as soon as anything arrived, so short updates show one too).
        speed.lastTime = engine::Time::realtimeSinceStartup();
        auto SampleSpeed = [&](float progressNow) {
            const float now = engine::Time::realtimeSinceStartup();
            const float elapsed = now - speed.lastTime;
            if (progressNow <= 0 || elapsed <= 0 || (speed.count > 0 && elapsed <= speed.interval)) return;
            const float amount = totalMb * progressNow;
            const float current = (amount - speed.lastAmount) / elapsed;
            const float average =
                CalDownloadAverage(speed.count, static_cast<int32_t>(kSpeedSamples), speed.ring, current);
            speed.lastAmount = amount;
            speed.lastTime = now;
            speed.text = average < 1 ? Format("{0:0.0}{1}", average * 1000, "KB/S")
                                     : Format("{0:0.0}{1}", average, "MB/S");
            ++speed.count;
        };
        auto CurrentProgress = [&] {
            if (totalBytes == 0) return 1.0f;
            const double received = static_cast<double>(downloadedBytes + runningBytes);
            return std::min(1.0f, static_cast<float>(received / static_cast<double>(totalBytes)));
        };

        while (!queue.empty() || !inFlight.empty() || !arrived.empty()) {
            // 6.1 Start what is queued.
            while (!queue.empty()) {
                XManifest::EntryDiff record = queue.front();
                queue.pop_front();
                if (record.type == EntryType::Scene) {
                    updateList.push_back(record);
                    GLog::Log("UpdateResource: {0} scene config add to update list.", record.remote->name);
                    continue;
                }
                const XManifest::Entry& entry = *record.remote;
                Arrived item;
                item.record = record;
                item.staged = (DataFolder() / StagedRelative(entry)).string();
                item.temp = item.staged + ".temp";
                if (std::string folder = fs::path(item.staged).parent_path().string(); folders.insert(folder).second) {
                    std::error_code ec;
                    fs::create_directories(folder, ec);
                }

                // A verified copy from an earlier attempt or run is used as it is.
                if (leftOver.count(item.staged) && Exists(item.staged)) {
                    if (GHelper::TryComputeFileChecksum(item.staged) == entry.checksum) {
                        GLog::Log("UpdateResource: {0} already downloaded. size({1})", entry.name, entry.size);
                        item.alreadyDone = true;
                        arrived.push_back(std::move(item));
                        continue;
                    }
                    Remove(item.staged);
                    GLog::Log("UpdateResource: {0} delete unfinished download.", entry.name);
                }
                const int64_t partial = leftOver.count(item.temp) && Exists(item.temp) ? FileLength(item.temp) : 0;
                if (partial > 0 && static_cast<uint64_t>(partial) >= entry.size) {
                    item.finished = true;  // received whole before an interruption; verified below
                    arrived.push_back(std::move(item));
                    continue;
                }
                const std::string url = (entry.Type() == EntryType::Pack ? bundleRoot : resRoot) + entry.name + "." +
                                        std::to_string(entry.checksum);
                const uint64_t job = nextJob++;
                downloads.Add({job, url, item.temp, partial > 0 ? partial : -1, static_cast<int64_t>(entry.size)});
                inFlight.emplace(job, InFlight{std::move(item), partial});
            }

            // 6.2 Transfers that started or ended since the last frame.
            for (ParallelDownloads::Event& event : downloads.TakeEvents()) {
                auto it = inFlight.find(event.id);
                if (it == inFlight.end()) continue;
                const XManifest::Entry& entry = *it->second.item.record.remote;
                if (event.kind == ParallelDownloads::Event::Kind::Started) {
                    GLog::Log("UpdateResource: {0} start download. size({1})", entry.name, entry.size);
                    continue;
                }
                Arrived item = std::move(it->second.item);
                item.finished = event.succeeded();
                item.failure = std::move(event.errorText);
                item.crc = event.fileCrc32;
                inFlight.erase(it);
                arrived.push_back(std::move(item));
            }

            // 6.5 Verify and stage what arrived.
            while (!arrived.empty()) {
                Arrived item = std::move(arrived.front());
                arrived.pop_front();
                const XManifest::EntryDiff& record = item.record;
                const XManifest::Entry& entry = *record.remote;
                bool failed = false;
                downloadedBytes += entry.size;
                if (item.alreadyDone) {
                    updateList.push_back(record);
                } else if (!item.finished) {
                    GLog::LogError("UpdateResource: {0} download failed, reason : {1} .", entry.name,
                                   item.failure.empty() ? std::string("unknown") : item.failure);
                    failed = true;
                } else if (entry.compressionType == XManifest::CompressionType::None) {
                    const uint32_t actual = item.crc ? *item.crc : GHelper::ComputeFileChecksum(item.temp);
                    if (actual == entry.checksum && Move(item.temp, item.staged)) {
                        updateList.push_back(record);
                        GLog::Info("UpdateResource: {0} download done. add to update list", entry.name);
                    } else {
                        GLog::LogError("UpdateResource: {0} checksum error {1} : {2} .", entry.name, entry.checksum,
                                       actual);
                        failed = true;
                    }
                } else if (entry.compressionType == XManifest::CompressionType::Zip) {
                    // 6.6 Transfers go on while this unpacks over several frames.
                    const std::string target = item.temp + ".temp";
                    const uint64_t bound = std::min<uint64_t>(maxBytes, ratio * entry.size);
                    UnpackResult unpacked = UnpackResult::Good;
                    co_await Unpack(item.temp, target, bound, unpacked);
                    if (unpacked == UnpackResult::DiskFull) {
                        Remove(target);
                        report(Stage::DiskFull, 0);
                        co_return;
                    }
                    if (unpacked == UnpackResult::Good) {
                        const uint32_t actual = GHelper::ComputeFileChecksum(target);
                        if (actual == entry.checksum && Move(target, item.staged)) {
                            Remove(item.temp);
                            updateList.push_back(record);
                            GLog::Info("UpdateResource: zip {0} download done. add to update list", entry.name);
                        } else {
                            GLog::LogError("UpdateResource: {0} checksum error {1} : {2} .", entry.name,
                                           entry.checksum, actual);
                            failed = true;
                        }
                    } else {
                        GLog::LogError("UpdateResource: {0} unzip error.", entry.name);
                        failed = true;
                    }
                    Remove(target);
                } else {
                    GLog::LogError("UpdateResource: {0} compressionType error .", entry.name);
                    failed = true;
                }
                if (failed) {
                    complete = false;
                    Remove(item.temp);
                }

                // 6.7 Retries.
                progress = totalBytes > 0 ? static_cast<float>(static_cast<double>(downloadedBytes) / totalBytes) : 1;
                SampleSpeed(progress);
                report(Stage::DownloadRes, progress, Format("{0:0.00}M    {1} ", totalMb, speed.text));
                if (failed) {
                    auto it = failures.find(record.remote.get());
                    if (it == failures.end()) {
                        failures[record.remote.get()] = 1;
                        queue.push_back(record);
                        complete = true;
                    } else if (std::any_of(failures.begin(), failures.end(),
                                           [](const auto& f) { return f.second > 1; })) {
                        abandoned = true;
                        break;
                    } else {
                        ++it->second;
                        queue.push_back(record);
                        complete = true;
                    }
                }
            }
            if (abandoned) {
                // Verified staged files and partial downloads stay for the next run.
                downloads.CancelAll();
                break;
            }

            // Progress, speed and stalled transfers.
            std::vector<uint64_t> stalled;
            const float delta = engine::Time::deltaTime();
            runningBytes = 0;
            downloads.ForEachRunning([&](uint64_t job, int64_t bytes) {
                auto it = inFlight.find(job);
                if (it == inFlight.end()) return;
                runningBytes += static_cast<uint64_t>(it->second.partial + bytes);
                // Bytes still arriving show a slow transfer, not a stalled one.
                if (bytes != it->second.lastBytes) {
                    it->second.lastBytes = bytes;
                    it->second.stallTimer = 0;
                } else if ((it->second.stallTimer += delta) > kStallSeconds) {
                    it->second.stallTimer = 0;
                    stalled.push_back(job);
                }
            });
            for (uint64_t job : stalled) {
                GLog::Log("UpdateResource: {0} download freezed", inFlight.at(job).item.record.remote->name);
                downloads.Cancel(job);
            }
            progress = CurrentProgress();
            if (progress > reportedProgress && !inFlight.empty()) {
                SampleSpeed(progress);
                report(Stage::DownloadRes, progress, Format("{0:0.00}M    {1}", totalMb, speed.text));
                reportedProgress = progress;
            }
            if (!queue.empty() || !inFlight.empty() || !arrived.empty()) co_await engine::NextFrame{};
        }
    }


    // 8. Install, all or nothing, crash-consistently.
    if (remote && complete) {
        XManifest& manifest = XManifest::Instance();
        InstallJournal journal;
        for (const auto& record : updateList) {
            if (record.local) manifest.Remove(*record.local);
            record.remote->location = XManifest::Location::Data;
            record.remote->packageType = XManifest::PackageType::None;
            manifest.Add(record.remote);
            if (record.type != EntryType::Scene)
                journal.moves.push_back(
                    {StagedRelative(*record.remote), RelativePath(*record.remote), record.remote->checksum});
        }
        manifest.MergeWith(*remote);
        journal.manifest = manifest.ToInfo().ToJson();
        journal.version = _newVersion->GetVersionCode();
        if (journal.Install(_stopInstallAfterStep)) {
            GameConfig::version.SubVersion = _newVersion->SubVersion;
            for (const auto& record : updateList) GLog::Info("UpdateResource: {0} update done", record.remote->name);
            GLog::Info("UpdateResource: all update done total:{0} ver:{1}", updateList.size(),
                       GameConfig::version.GetVersion());
        } else if (_stopInstallAfterStep >= 0) {
            co_return;  // tests: the process "died" here
        }
    }

    // 9.
    speed = SpeedState();
    fatRequest.reset();
    co_await XLoader::Initialize();
    GLog::Info("UpdateResource: finished in {0:0.000} s", engine::Time::realtimeSinceStartup() - startTime);
    report(Stage::DownloadRes, 1);
    co_await engine::NextFrame{};
}
