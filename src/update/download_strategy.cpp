#include "update/download_strategy.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <optional>

#include "core/coroutine_helper.h"
#include "core/glog.h"
#include "core/run.h"
#include "engine/application.h"
#include "engine/services.h"
#include "engine/time.h"
#include "update/entry_digest.h"
#include "update/entry_unpack.h"
#include "update/off_thread.h"
#include "update/updater.h"
#include "update/web_downloader.h"
#include "util/ghelper.h"
#include "util/log.h"

namespace fs = std::filesystem;
using M = XManifest;

// The numbers of one category run.
struct DownloadStrategy::Run {
    uint64_t id = 0;         // reports only while this is the current run
    std::string resRoot;     // ResRoot + platform folder + "/"
    std::string bundleRoot;  // resRoot + "bundle/"
    std::deque<std::shared_ptr<M::Entry>> queue;
    uint64_t downloadedBytes = 0;  // verified packages only
    uint64_t totalBytes = 0;
    uint32_t entrySize = 0;
    float progress = 0;
    float stallTime = 0;
    bool allSucceeded = true;
    bool progressChanged = false;  // set by the downloader's notification, reported by the run's own step
};

namespace {

// The size of a partial file worth continuing, or -1 to fetch from the first byte.
int64_t ResumableBytes(const std::string& temp, uint32_t size) {
    std::error_code ec;
    const auto bytes = fs::file_size(temp, ec);
    return !ec && bytes > 0 && bytes < size ? static_cast<int64_t>(bytes) : -1;
}

void Remove(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

void SaveManifest() { M::Instance().Save("", true); }

void PromoteScene(M::Entry& scene) {
    scene.packageType = M::PackageType::None;
    SaveManifest();
    util::LogVerbose("DownloadNextStrategy save a scene : " + scene.name);
}

void LogTransferFailure(const std::string& name, const std::optional<WebDownloader::Error>& error) {
    if (error && !error->message.empty())
        util::LogError("DownloadNextStrategy: {0} download failed , reason : {1} .", name, error->message);
    else
        util::LogError("DownloadNextStrategy: {0} download failed , reason unknown .", name);
}

// The category's packs in manifest order, then its scenes.
void QueueCategory(int32_t strategy, std::deque<std::shared_ptr<M::Entry>>& queue, uint64_t& totalBytes) {
    auto& manifest = M::Instance();
    for (const auto& pack : manifest.GetPacks())
        if (static_cast<int32_t>(pack->packageType) == strategy) queue.push_back(pack);
    for (const auto& scene : manifest.GetScenes())
        if (static_cast<int32_t>(scene->packageType) == strategy) queue.push_back(scene);
    totalBytes = 0;
    for (const auto& entry : queue) totalBytes += entry->size;
}

}  // namespace

DownloadStrategy::Choice& DownloadStrategy::Choices() { return engine::Services::Current().Get<Choice>(); }

DownloadStrategy::Going& DownloadStrategy::Current() { return core::Run().Get<Going>(); }

DownloadStrategy::Going::~Going() {
    if (coroutine) CoroutineHelper::StopCoroutine(coroutine);
}

bool DownloadStrategy::IsDownloading() {
    const Going& g = Current();
    return g.going && g.coroutine.IsRunning();
}

bool DownloadStrategy::IsInWifiOrForceDownload() {
    return Choices().isForceDownload ||
           engine::Application::InternetReachability() == engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

uint32_t DownloadStrategy::TotalBytes(int32_t strategy) {
    uint32_t total = 0;
    for (const auto& pack : M::Instance().GetPacks())
        if (static_cast<int32_t>(pack->packageType) == strategy) total += pack->size;
    return total;
}

void DownloadStrategy::StartDownload(int32_t strategy, ProgressCallback callback) {
    Current().callback = std::move(callback);
    if (IsDownloading()) {
        // Two runs over the same files would fight over them: the running one reports to the new callback.
        util::LogInfo("DownloadStrategy: the run of category {0} goes on (asked for {1})", Current().strategy,
                      strategy);
        return;
    }
    Current().strategy = strategy;
    Current().going = true;
    ++Current().id;
    engine::Coroutine run = CoroutineHelper::Run(DownloadNextStrategy(strategy));
    // A run that ended inside Run (an empty category) has made its last report already.
    if (Current().going) Current().coroutine = run;
}

void DownloadStrategy::StopDownload() {
    if (Current().coroutine) CoroutineHelper::StopCoroutine(Current().coroutine);
    Current().coroutine = {};
    Current().strategy = -1;
    Current().going = false;
    ++Current().id;
    Current().callback = nullptr;
}

void DownloadStrategy::ReportEnd(const Run& run, float progress) {
    if (run.id != Current().id) return;
    Current().going = false;
    Report(run, progress);
}

void DownloadStrategy::Report(const Run& run, float progress) {
    // A run stopped from its own callback goes on to its next wait: it must not speak for another.
    if (run.id != Current().id) return;
    // A copy: the callback may replace or clear the stored one.
    if (auto callback = Current().callback) callback(progress, static_cast<uint32_t>(run.totalBytes));
}

engine::Task<> DownloadStrategy::DownloadNextStrategy(int32_t strategy) {
    Run run;
    run.id = Current().id;
    const std::string platform = M::GetPlatformFolder().value_or("android");
    const auto& version = Updater::_newVersion();
    run.resRoot = (version ? version->ResRoot : std::string()) + platform + "/";
    run.bundleRoot = run.resRoot + "bundle/";
    if (strategy > 3) {
        Current().going = false;
        co_return;
    }

    QueueCategory(strategy, run.queue, run.totalBytes);
    if (run.queue.empty()) {
        ReportEnd(run, kProgressDone);
        co_return;
    }
    Report(run, 0);
    util::LogInfo("DownloadStrategy Total:{0} Bytes:{1}", run.queue.size(), run.totalBytes);
    if (!version || version->ResRoot.empty()) {
        util::LogError("DownloadNextStrategy: no version record, the content server is unknown");
        ReportEnd(run, kProgressFailed);
        co_return;
    }

    while (!run.queue.empty()) {
        if (run.id != Current().id) co_return;  // stopped from its own callback
        while (!IsInWifiOrForceDownload()) co_await engine::NextFrame{};
        std::shared_ptr<M::Entry> entry = run.queue.front();
        run.queue.pop_front();
        if (entry->Type() == M::EntryType::Scene) {
            PromoteScene(*entry);
            continue;
        }
        const Outcome outcome = co_await FetchPackage(run, entry);
        if (outcome == Outcome::Stalled) co_return;
        if (outcome == Outcome::Failed) run.allSucceeded = false;
    }
    ReportEnd(run, run.allSucceeded ? kProgressDone : kProgressFailed);
    co_await engine::NextFrame{};
}

engine::Task<DownloadStrategy::Outcome> DownloadStrategy::FetchPackage(Run& run, std::shared_ptr<M::Entry> entry) {
    const std::string& name = entry->name;
    const std::string destination = Updater::GetResourceFullPath(*entry);
    if (destination.empty()) {
        LogTransferFailure(name, WebDownloader::Error{engine::net::HttpError::File, 0, "unsafe entry name"});
        co_return Outcome::Failed;
    }
    // Never written in place: the game may have the bundle open, and a cut transfer must not damage it.
    const std::string temp = destination + ".temp";
    const std::string unpacked = destination + ".unpacked";  // the content of a Zip entry
    std::string installed = temp;
    const std::string url =
        (entry->Type() == M::EntryType::Pack ? run.bundleRoot : run.resRoot) + name + "." + std::to_string(entry->checksum);
    run.entrySize = entry->size;
    run.progress = 0;

    WebDownloader downloader(
        [&run](int32_t percent) {
            // Only numbers here: the run reports from its own step.
            run.stallTime = 0;
            run.progress = static_cast<float>((percent / 100.0 * run.entrySize + run.downloadedBytes) /
                                              static_cast<double>(run.totalBytes));
            run.progressChanged = true;
        },
        [&run](bool) { util::LogVerbose("download finish... {0}", run.allSucceeded ? "True" : "False"); });
    downloader.keepFileCrc32 = true;
    downloader.maxBytes = std::max<int64_t>(entry->size, 1);  // never past what the manifest says

    for (bool retried = false;;) {
        const int64_t rangeFrom = ResumableBytes(temp, entry->size);
        const bool stalled = co_await Transfer(run, downloader, name, url, temp, rangeFrom);
        if (run.id != Current().id)
            co_return Outcome::Failed;  // stopped from its own callback: the files are the next run's
        if (stalled) {
            util::LogError("DownloadNextStrategy: {0} download freezed.", name);
            ReportEnd(run, kProgressFailed);
            downloader.Cancel();
            co_return Outcome::Stalled;  // the partial file stays for the next run
        }
        if (!downloader.Finish) {
            LogTransferFailure(name, downloader.ExceptionError);
            co_return Outcome::Failed;  // the partial file stays for the next run
        }
        Installable content = co_await Content(*entry, temp, downloader.FileCrc32());
        installed = std::move(content.path);
        const uint32_t crc = content.crc;
        bool digestMatches = false;
        if (crc == entry->checksum) {
            digestMatches = co_await CheckEntryDigest(*entry, installed, "DownloadNextStrategy");
            if (run.id != Current().id) co_return Outcome::Failed;
        }
        if (crc == entry->checksum && !digestMatches) {
            // The CRC-32 fits, the signed digest does not: a forged file, not a torn one.
            Remove(temp);
            Remove(unpacked);
            co_return Outcome::Failed;
        }
        if (crc == entry->checksum) break;
        Remove(temp);
        Remove(unpacked);
        if (rangeFrom > 0 && !retried) {
            // The partial file may belong to another version of the package.
            util::LogInfo("DownloadNextStrategy: {0} continued file did not verify, fetching it whole", name);
            retried = true;
            continue;
        }
        util::LogError("DownloadNextStrategy: {0} downloaded checksum mismatch. local({1}) remote({2})", name, crc,
                       entry->checksum);
        co_return Outcome::Failed;
    }

    std::error_code ec;
    fs::rename(installed, destination, ec);
    Remove(temp);
    if (ec) {
        util::LogError("DownloadNextStrategy: {0} download failed , reason : {1} .", name, ec.message());
        Remove(installed);
        co_return Outcome::Failed;
    }
    entry->packageType = M::PackageType::None;
    entry->location = M::Location::Data;
    SaveManifest();
    util::LogInfo("DownloadNextStrategy: {0} download done.", name);
    run.downloadedBytes += run.entrySize;
    run.progress = static_cast<float>(static_cast<double>(run.downloadedBytes) / static_cast<double>(run.totalBytes));
    Report(run, run.progress);
    co_return Outcome::Verified;
}

engine::Task<DownloadStrategy::Installable> DownloadStrategy::Content(const M::Entry& entry, const std::string& temp,
                                                                      std::optional<uint32_t> keptCrc) {
    if (entry.compressionType != M::CompressionType::Zip) {
        // A whole transfer brings its CRC as the bytes arrived; a continued one is read back.
        if (keptCrc) co_return Installable{temp, *keptCrc};
        const std::optional<uint32_t> readBack = co_await ReadBackChecksum(temp, &GHelper::TryComputeFileChecksum);
        co_return Installable{temp, readBack.value_or(~entry.checksum)};
    }
    // The checksum is of the file the archive holds.
    const std::string unpacked = temp.substr(0, temp.size() - std::string(".temp").size()) + ".unpacked";
    const uint64_t bound = std::min<uint64_t>(Updater::kUnpackMaxBytes, Updater::kUnpackRatio * entry.size);
    const UnpackResult result = co_await UnpackEntry(temp, unpacked, bound);
    if (result != UnpackResult::Good) {
        Remove(unpacked);
        co_return Installable{temp, ~entry.checksum};
    }
    const std::optional<uint32_t> readBack = co_await ReadBackChecksum(unpacked, &GHelper::TryComputeFileChecksum);
    co_return Installable{unpacked, readBack.value_or(~entry.checksum)};
}

engine::Task<bool> DownloadStrategy::Transfer(Run& run, WebDownloader& downloader, const std::string& name,
                                              const std::string& url, const std::string& temp, int64_t rangeFrom) {
    downloader.Download(url, temp, rangeFrom);
    util::LogVerbose("DownloadNextStrategy: {0} start download. {1}", name, url);
    run.stallTime = 0;
    int64_t bytesSeen = 0;
    while (downloader.Downloading) {
        co_await engine::NextFrame{};
        if (run.progressChanged) {
            run.progressChanged = false;
            Report(run, run.progress);
        }
        if (!downloader.Downloading) break;
        run.stallTime += engine::Time::deltaTime();
        // Bytes arriving between two percentage notifications show a slow transfer is alive.
        if (downloader.BytesReceived() != bytesSeen) {
            bytesSeen = downloader.BytesReceived();
            run.stallTime = 0;
        }
        if (run.stallTime >= DownloadTimeout()) co_return true;
    }
    co_return false;
}
