// The resource update's run and its steps around the downloads: the remote
// manifest, the plan, the size question, the install and the reload. The
// downloads are in resource_downloads.cpp.
#include "update/resource_update.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>

#include "core/app_settings.h"
#include "engine/application.h"
#include "engine/net/http_client.h"
#include "engine/spare_time.h"
#include "engine/time.h"
#include "loading/xloader.h"
#include "update/install_journal.h"
#include "update/off_thread.h"
#include "update/release_guard.h"
#include "update/release_trust.h"
#include "update/resource_paths.h"
#include "util/format.h"
#include "util/ghelper.h"
#include "util/log.h"

using EntryType = XManifest::EntryType;

ResourceUpdate::ResourceUpdate(Updater::ProgressCallback progress) : _progressCallback(std::move(progress)) {
    const std::string platform = XManifest::GetPlatformFolder().value_or("android");
    _resRoot = (Updater::_newVersion() ? Updater::_newVersion()->ResRoot : std::string()) + platform + "/";
    _bundleRoot = _resRoot + "bundle/";
    _manifestChecksum = Updater::getNewVersionFatChecksum();
    _manifestUrl = _resRoot + "manifest";
    if (_manifestChecksum != 0) _manifestUrl += "." + std::to_string(_manifestChecksum);
    _trustedKeys = release_trust::TrustedKeys();
    _statement = Updater::_releaseStatement();

    _unpackRatio = static_cast<uint64_t>(
        std::max(1, AppSettings::GetInt("update.unpackRatio", static_cast<int32_t>(Updater::kUnpackRatio))));
    _unpackMaxBytes = AppSettings::GetUInt64("update.unpackMaxBytes", Updater::kUnpackMaxBytes);
    _window = static_cast<size_t>(std::max(1, AppSettings::GetInt("update.parallelDownloads", Updater::kParallelDownloads)));
    _manifestStallSeconds = static_cast<float>(
        std::max(0.0, AppSettings::GetDouble("update.manifestStallSeconds", Updater::kManifestStallSeconds)));
    _manifestTimeoutSeconds = static_cast<float>(
        std::max(0.0, AppSettings::GetDouble("update.manifestTimeoutSeconds", Updater::kManifestTimeoutSeconds)));
    _stallSeconds =
        static_cast<float>(std::max(0.0, AppSettings::GetDouble("update.stallSeconds", Updater::kStallSeconds)));
    _minBytesPerSecond = static_cast<int64_t>(
        std::max<uint64_t>(1, AppSettings::GetUInt64("update.minBytesPerSecond", Updater::kMinBytesPerSecond)));
    _totalSeconds =
        static_cast<float>(std::max(0.0, AppSettings::GetDouble("update.totalSeconds", Updater::kTotalSeconds)));
    _manifestMaxBytes = static_cast<int64_t>(std::max<uint64_t>(
        1, AppSettings::GetUInt64("update.manifestMaxBytes", static_cast<uint64_t>(Updater::kManifestMaxBytes))));
    // A signed release says how long its manifest is: not a byte more is read.
    if (_statement) _manifestMaxBytes = static_cast<int64_t>(std::max<uint64_t>(1, _statement->manifestSize));
}

void ResourceUpdate::Report(Stage stage, float progress, const std::string& info) const {
    if (_progressCallback) _progressCallback(stage, progress, info);
}

// The steps in order. A failure before the install skips it; the loader
// reloads in every case but a declined download and a full disk.
engine::Task<> ResourceUpdate::Run() {
    const float startTime = engine::Time::realtimeSinceStartup();
    _result = co_await FetchRemoteManifest();
    if (_result) _result = PlanDownloads();
    if (_result && !_queue.empty()) {
        _result = co_await ConfirmDownloadSize();
        if (_exit == Exit::Reload) _result = co_await DownloadAndStage();
    }
    // Two exits end here, as the player and the boot screen expect: a declined
    // download reports the download over, a full disk reports itself.
    if (_exit == Exit::Declined) {
        Report(Stage::DownloadRes, 1);
        co_return;
    }
    if (_exit == Exit::DiskFull) {
        Report(Stage::DiskFull, 0);
        co_return;
    }
    if (!_result) {
        // Nothing was installed: the game boots on what it has.
        util::LogError("{0}", _result.error());
    } else {
        _result = co_await Install();
        if (_exit == Exit::Killed) co_return;
        if (!_result) {
            InstallJournal::LogFailure(_result, Updater::_newVersion()->GetVersionCode());
            // Moves may have begun: the boot goes on only on one whole release.
            if (Updater::SettleStoppedInstall() == Updater::Settled::Finished)
                GameConfig::version().SubVersion = Updater::_newVersion()->SubVersion;
        }
    }
    co_await Reload(startTime);
}

// The remote manifest, waited for frame by frame. A content server that
// accepts the connection and then says nothing must not hold the boot: the
// fetch gives up after a stall without a byte and after a total limit, both in
// game time like the other waits of the update.
engine::Task<util::Status> ResourceUpdate::FetchRemoteManifest() {
    Report(Stage::FetchFat, 0.8f);
    util::LogInfo("Updater.UpdateResource: fetch Manifest {0}", _manifestUrl);
    // A manifest that arrives within the frame's spare time is read in that
    // frame: the downloads start a frame earlier.
    auto arrived = std::make_shared<std::promise<void>>();
    const std::shared_future<void> arrival = arrived->get_future().share();
    engine::net::RequestOptions options;
    options.onDone = [arrived](const engine::net::HttpOutcome&) { arrived->set_value(); };
    options.maxBytes = _manifestMaxBytes;
    engine::net::HttpRequestPtr request = engine::net::HttpClient::Get(GHelper::NoCacheUrl(_manifestUrl), options);
    float waited = 0;
    float stalled = 0;
    int64_t lastBytes = 0;
    while (!engine::ReadyWithinSpareTime(arrival) && !request->isDone()) {
        const float delta = engine::Time::deltaTime();
        waited += delta;
        _spentSeconds += delta;
        const int64_t bytes = request->downloadedBytes();
        stalled = bytes != lastBytes ? 0 : stalled + delta;
        lastBytes = bytes;
        if (stalled >= _manifestStallSeconds || waited >= _manifestTimeoutSeconds) {
            request->Cancel();
            co_return util::Failure{Format("UpdaterResource: fetch FAT failed. {0}",
                                           stalled >= _manifestStallSeconds
                                               ? Format("nothing received for {0} s", _manifestStallSeconds)
                                               : Format("not received within {0} s", _manifestTimeoutSeconds))};
        }
        Report(Stage::FetchFat, 0.8f + 0.2f * request->progress());
        co_await engine::NextFrame{};
    }
    Report(Stage::FetchFat, 1.0f);
    co_return ReadRemoteManifest(*request);
}

util::Status ResourceUpdate::ReadRemoteManifest(const engine::net::HttpRequest& request) {
    if (!request.errorText().empty())
        return util::Failure{Format("UpdaterResource: fetch FAT failed. {0}", request.errorText())};
    const std::string text =
        _manifestChecksum != 0 ? Updater::decodeRemoteFat(request.body()).value_or("") : request.body();
    if (!text.empty() && _trustedKeys) {
        // Before the text is read at all: a manifest the statement does not name is nobody's word.
        if (!_statement)
            return util::Failure{
                Format("UpdaterResource: no verified release statement; release refused. {0}", _manifestUrl)};
        if (util::Status trusted = release_trust::CheckManifest(*_statement, text, _manifestUrl); !trusted)
            return trusted;
        util::LogInfo("Updater.UpdateResource: manifest is the one the release statement names");
    }
    if (text.empty()) util::LogError("Updater.UpdateResource: decode remote fat failed. {0}", _manifestUrl);
    else _remote = XManifest::XManifestInfo::Parse(text);  // logs its own error line
    if (!_remote) return util::Failure{"UpdaterResource: FAT parse failed."};
    return util::Status();
}

// What differs from the local manifest, and how much of it there is. Names
// become paths below the data folder: one that could leave it fails the run.
util::Status ResourceUpdate::PlanDownloads() {
    _queue = XManifest::Instance().GenerateManifestDiff(*_remote);
    int32_t refused = 0;
    for (const auto& diff : _queue) {
        if (diff.type == EntryType::Scene || IsSafeEntryName(diff.remote->name)) continue;
        util::LogError("UpdateResource: unsafe entry name '{0}' rejected", diff.remote->name);
        ++refused;
    }
    if (refused > 0) {
        _queue.clear();
        return util::Failure{
            Format("UpdateResource: the release names {0} unsafe paths; nothing is downloaded", refused)};
    }
    if (util::Status digests = RequireDigests(); !digests) {
        _queue.clear();
        return digests;
    }
    if (_queue.empty()) {
        util::LogInfo("UpdateResource: nothing to update!");
        return util::Status();
    }
    uint64_t totalBytes = 0;
    for (const auto& diff : _queue) totalBytes += diff.remote->size;
    _progress = DownloadProgress(totalBytes);
    Report(Stage::DownloadRes, 0, Format("{0:0.00}M", _progress.totalMegabytes()));
    util::LogInfo("Updater.UpdateResource: start update download count({0}) total({1}KB)", _queue.size(),
                  totalBytes / 1024);
    return util::Status();
}

// A package that trusts keys takes no entry its signed release does not vouch
// for: every file and pack (background ones too, fetched later) and every
// other download carries its SHA-256.
util::Status ResourceUpdate::RequireDigests() const {
    if (!_trustedKeys) return util::Status();
    int32_t missing = 0;
    std::string first;
    auto check = [&missing, &first](const XManifest::Entry& entry) {
        if (!entry.sha256.empty()) return;
        if (missing++ == 0) first = entry.name;
    };
    for (const auto& pack : _remote->packs) check(*pack);
    for (const auto& file : _remote->files) check(*file);
    for (const auto& diff : _queue)
        if (diff.type == EntryType::SpritePack) check(*diff.remote);
    if (missing == 0) return util::Status();
    return util::Failure{
        Format("UpdateResource: {0} entries of the release carry no sha256 (the first: {1}); release refused", missing,
               first)};
}

// Off Wi-Fi a large download is the player's choice.
engine::Task<util::Status> ResourceUpdate::ConfirmDownloadSize() {
    if (engine::Application::InternetReachability() == engine::NetworkReachability::ReachableViaLocalAreaNetwork)
        co_return util::Status();
    bool go = true;
    co_await Updater::DealDownloadSize(_progress.totalMegabytes(), [&go](bool answer) { go = answer; });
    if (go) co_return util::Status();
    _exit = Exit::Declined;
    co_return util::Failure{"UpdateResource: the player declined the download"};
}

// All or nothing: the manifest takes every verified entry, and the install
// journal moves them into place so that a crash at any instant leaves the
// whole old version or, at the next start, the whole new one. All of it but
// the manifest's text (a thousand moves, the fsyncs of journal, manifest and
// preferences: they can take seconds) runs on a worker thread while the frames
// go on; it touches only files and the preferences, which allow that.
engine::Task<util::Status> ResourceUpdate::Install() {
    XManifest& manifest = XManifest::Instance();
    InstallJournal journal;
    // What the install replaces is kept until the new release is confirmed;
    // the running manifest is needed only when the data folder holds none.
    const int32_t installedVersion = GameConfig::version().GetVersionCode();
    std::optional<std::string> installedManifest;
    if (std::error_code ec; !std::filesystem::is_regular_file(XManifest::LocalPath(), ec))
        installedManifest = manifest.ToInfo().ToJson();
    for (const auto& record : _updateList) {
        if (record.local) manifest.Remove(*record.local);
        record.remote->location = XManifest::Location::Data;
        record.remote->packageType = XManifest::PackageType::None;
        manifest.Add(record.remote);
        if (record.type != EntryType::Scene)
            journal.moves.push_back({resource_paths::Staged(*record.remote), resource_paths::Installed(*record.remote),
                                     record.remote->checksum});
    }
    manifest.MergeWith(*_remote);
    journal.manifest = manifest.ToInfo().ToJson();
    // With trusted keys, the version the statement vouched for: the only one a
    // failed start may later record as bad.
    journal.version = _statement ? _statement->version : Updater::_newVersion()->GetVersionCode();

    const int32_t stopAfter = Updater::state().stopInstallAfterStep;
    std::function<util::Status()> install = [&journal, stopAfter, installedVersion,
                                             &installedManifest]() -> util::Status {
        auto kept = ReleaseGuard::KeepReplaced(journal, installedVersion, installedManifest);
        if (!kept) return kept.failure();
        journal.release = std::move(*kept);
        return journal.Install(stopAfter);
    };
    const util::Status installed = co_await OffThread(std::move(install));
    if (!installed) {
        if (stopAfter >= 0) _exit = Exit::Killed;  // tests: the process "died" here
        co_return installed;
    }
    GameConfig::version().SubVersion = Updater::_newVersion()->SubVersion;
    for (const auto& record : _updateList) util::LogInfo("UpdateResource: {0} update done", record.remote->name);
    util::LogInfo("UpdateResource: all update done total:{0} ver:{1}", _updateList.size(),
                  GameConfig::version().GetVersion());
    co_return installed;
}

// The loader reads the manifest from disk again, whatever the run came to.
engine::Task<> ResourceUpdate::Reload(float startTime) {
    co_await XLoader::Initialize();
    util::LogInfo("UpdateResource: finished in {0:0.000} s", engine::Time::realtimeSinceStartup() - startTime);
    Report(Stage::DownloadRes, 1);
    co_await engine::NextFrame{};
}
