#pragma once
// Background download of an optional content category (XManifest::PackageType
// Package1..Package3, the "strategy") while the game runs. One package at a
// time: each goes to a temporary name beside its bundle, is renamed into place
// once its CRC-32 matches, and then joins the base content in the manifest,
// which is saved (pretty) after every package, so a stopped or failed run
// resumes with only what is still missing. Main thread only.
//
// Progress to the callback: (fraction 0..1, category bytes) while running;
// (-10, bytes) when every package was verified (also (-10, 0) for an empty
// category); (-1, bytes) when a package failed or a transfer stalled.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/services.h"
#include "engine/task.h"
#include "manifest/xmanifest.h"

class WebDownloader;

class DownloadStrategy final {
public:
    using ProgressCallback = std::function<void(float progress, uint32_t totalBytes)>;

    static constexpr float kProgressDone = -10.0f;
    static constexpr float kProgressFailed = -1.0f;

    // True when forced or on Wi-Fi (a local-area network).
    static bool IsInWifiOrForceDownload();
    // Allows or forbids downloading on a mobile network.
    static void SetIsInWifiOrForceDownload(bool force) { Choices().isForceDownload = force; }

    // A transfer that receives nothing for this many seconds of game time ends the run.
    static float& DownloadTimeout() { return Choices().downloadTimeout; }

    // Sum of the sizes of the category's packs (scenes not counted).
    static uint32_t TotalBytes(int32_t strategy);
    // Starts the category's run. While a run is going it starts nothing: the
    // running run reports to the new callback from then on.
    static void StartDownload(int32_t strategy, ProgressCallback callback);
    // Ends the run without a final report; the transfer in flight is cancelled
    // and its partial file kept for the next run.
    static void StopDownload();
    // True from the start of a run until its final report.
    static bool IsDownloading();

private:
    struct Run;
    enum class Outcome { Verified, Failed, Stalled };

    static engine::Task<> DownloadNextStrategy(int32_t strategy);
    // One package: transfer to its temporary name, verify, rename, promote.
    static engine::Task<Outcome> FetchPackage(Run& run, std::shared_ptr<XManifest::Entry> entry);
    // The file to install and its CRC-32: the download itself, or the file a Zip entry holds.
    struct Installable {
        std::string path;
        uint32_t crc = 0;
    };
    static engine::Task<Installable> Content(const XManifest::Entry& entry, const std::string& temp,
                                             std::optional<uint32_t> keptCrc);
    // True when the transfer stalled.
    static engine::Task<bool> Transfer(Run& run, WebDownloader& downloader, const std::string& name,
                                       const std::string& url, const std::string& temp, int64_t rangeFrom);
    static void Report(const Run& run, float progress);
    // The run's last report: from here on a start begins a new run.
    static void ReportEnd(const Run& run, float progress);

    // What the scripts chose. The process root holds it: a restart keeps the
    // player's consent to download on a mobile network, and the timeout.
    struct Choice {
        bool isForceDownload = false;
        float downloadTimeout = 30.0f;
    };
    static Choice& Choices();
    // The category run in progress. The run holds it: a restart stops it.
    struct Going {
        engine::Coroutine coroutine;
        int32_t strategy = -1;
        bool going = false;
        uint64_t id = 0;
        ProgressCallback callback;
        ~Going();
    };
    static Going& Current();
};
