#pragma once
// One run of the resource update (Updater::UpdateResource), in the steps Run
// takes: fetch the remote manifest, plan the downloads, ask before a large
// download on a mobile network, download and stage the changed entries,
// install them all crash-consistently, and have the asset loader reload. The
// members are the run's state; each step reads what the earlier ones left and
// returns its failure, which Run, the owner of the outcome, logs once.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/http_client.h"
#include "engine/task.h"
#include "manifest/xmanifest.h"
#include "update/download_progress.h"
#include "update/updater.h"
#include "util/release_statement.h"
#include "util/result.h"

class ResourceUpdate final {
public:
    explicit ResourceUpdate(Updater::ProgressCallback progress);

    engine::Task<> Run();
    // How the run ended; set once Run is over.
    const util::Status& result() const { return _result; }

private:
    using Stage = Updater::UpdateStage;
    struct Transfers;  // the download step's own state
    struct Arrived;

    // How a run that stops early ends.
    enum class Exit {
        Reload,    // every other outcome: the loader reloads the manifest
        Declined,  // the player declined the download: nothing else happens
        DiskFull,  // unpacking ran out of space: reported, nothing else happens
        Killed,    // tests: the install stopped as a killed process would
    };

    // The steps.
    engine::Task<util::Status> FetchRemoteManifest();
    util::Status ReadRemoteManifest(const engine::net::HttpRequest& request);
    util::Status PlanDownloads();
    util::Status RequireDigests() const;
    engine::Task<util::Status> ConfirmDownloadSize();
    engine::Task<util::Status> DownloadAndStage();
    engine::Task<util::Status> Install();
    engine::Task<> Reload(float startTime);

    // The parts of DownloadAndStage, once per frame in this order.
    void StartQueued(Transfers& transfers);
    void StartTransfer(Transfers& transfers, Arrived item);
    engine::Task<bool> ReuseStaged(const Arrived& item);  // true: reused
    void TakeTransferEvents(Transfers& transfers);
    engine::Task<util::Status> VerifyArrived(Transfers& transfers);
    enum class Verified { Staged, Failed, DiskFull };
    engine::Task<Verified> VerifyAndStage(const Arrived& item);
    engine::Task<Verified> StageUnpacked(const Arrived& item);
    engine::Task<bool> CheckDigest(const Arrived& item, const std::string& path);
    void WatchTransfers(Transfers& transfers);

    void Report(Stage stage, float progress, const std::string& info = "") const;

    Updater::ProgressCallback _progressCallback;

    // Where the release is: the resource root R, the bundle root R + "bundle/",
    // and the remote manifest with its expected CRC-32 (0: not verified).
    std::string _resRoot;
    std::string _bundleRoot;
    uint32_t _manifestChecksum = 0;
    std::string _manifestUrl;
    // The keys the package trusts; none: releases are not signed. With keys,
    // the version record's verified statement names the manifest's bytes.
    std::optional<std::vector<std::string>> _trustedKeys;
    std::optional<release_statement::Statement> _statement;

    // Limits, from the settings when the run starts.
    uint64_t _unpackRatio = Updater::kUnpackRatio;
    uint64_t _unpackMaxBytes = Updater::kUnpackMaxBytes;
    size_t _window = Updater::kParallelDownloads;
    float _manifestStallSeconds = Updater::kManifestStallSeconds;
    float _manifestTimeoutSeconds = Updater::kManifestTimeoutSeconds;
    float _stallSeconds = Updater::kStallSeconds;
    int64_t _minBytesPerSecond = Updater::kMinBytesPerSecond;
    float _totalSeconds = Updater::kTotalSeconds;
    float _spentSeconds = 0;  // game time of the manifest's fetch and the downloads
    // The most the remote manifest's answer may bring: "update.manifestMaxBytes",
    // or the size a verified release statement declares (set before the fetch).
    int64_t _manifestMaxBytes = Updater::kManifestMaxBytes;

    std::optional<XManifest::XManifestInfo> _remote;
    std::deque<XManifest::EntryDiff> _queue;        // still to download
    std::vector<XManifest::EntryDiff> _updateList;  // downloaded and verified, in order
    DownloadProgress _progress;

    util::Status _result;
    Exit _exit = Exit::Reload;
};
