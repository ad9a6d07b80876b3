#pragma once
// Downloads one file at a time from a URL straight into a file. Owners poll
// the flags once per frame; the notifications arrive on the main thread from a
// frame task that watches the transfer.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/net/http_client.h"
#include "engine/task.h"

class WebDownloader {
public:
    using ProgressCallback = std::function<void(int32_t percent)>;
    using CompleteCallback = std::function<void(bool succeeded)>;

    struct Error {
        engine::net::HttpError kind = engine::net::HttpError::None;
        int32_t status = 0;  // HTTP status, 0 when no answer came
        std::string message;
    };

    WebDownloader();
    WebDownloader(ProgressCallback progressCallback, CompleteCallback completeCallback);
    ~WebDownloader();  // cancels a transfer still running, without notifications
    WebDownloader(const WebDownloader&) = delete;
    WebDownloader& operator=(const WebDownloader&) = delete;

    // Starts the transfer of url into the file at path (created or overwritten).
    // A transfer still running is cancelled first, without notifications.
    // rangeFrom >= 0 resumes a partial file from that byte (a server that
    // ignores the range rewrites it whole).
    void Download(const std::string& url, const std::string& path, int64_t rangeFrom = -1);
    // Cancels the transfer; it then completes as failed.
    void Cancel();

    // Bytes received by the current transfer: lets an owner tell a slow
    // transfer from a stalled one between two percentage notifications.
    int64_t BytesReceived() const { return _webClient ? _webClient->downloadedBytes() : 0; }
    // With keepFileCrc32 set before Download: the CRC-32 of the file the last
    // transfer wrote whole from its first byte, kept as the bytes arrived, so
    // it needs no reading back. nullopt otherwise (failed, resumed, not kept).
    std::optional<uint32_t> FileCrc32() const { return _webClient ? _webClient->fileCrc32() : std::nullopt; }

    // Client notifications (main thread).
    void OnProgressChanged(int32_t percent);
    void OnCompleted(std::optional<Error> error);

    int32_t Progress = 0;
    bool Finish = false;
    bool Downloading = false;
    std::optional<Error> ExceptionError;
    int32_t notifyDelta = 10;
    bool keepFileCrc32 = false;
    int64_t maxBytes = 0;  // set before Download: the most the file may reach (0: no limit)
    int32_t lastProgress = 0;

private:
    engine::Task<> Watch(engine::net::HttpRequestPtr request);
    void StopWatching();

    engine::net::HttpRequestPtr _webClient;  // the current transfer
    engine::Coroutine _watch;
    uint64_t _transferCount = 0;
    ProgressCallback _progressCallback;
    CompleteCallback _completeCallback;
};
