#include "update/web_downloader.h"

#include "core/coroutine_helper.h"

using engine::net::HttpClient;
using engine::net::HttpError;

WebDownloader::WebDownloader() = default;

WebDownloader::WebDownloader(ProgressCallback progressCallback, CompleteCallback completeCallback)
    : _progressCallback(std::move(progressCallback)), _completeCallback(std::move(completeCallback)) {}

WebDownloader::~WebDownloader() { StopWatching(); }

void WebDownloader::StopWatching() {
    // The task is stopped before the request is cancelled, so Watch can't see the cancelled
    // request and notify.
    if (_watch) CoroutineHelper::StopCoroutine(_watch);
    _watch = {};
    if (_webClient) _webClient->Cancel();
    _webClient.reset();
}

void WebDownloader::Download(const std::string& url, const std::string& path, int64_t rangeFrom) {
    StopWatching();
    Progress = 0;
    lastProgress = 0;
    Finish = false;
    Downloading = true;
    ++_transferCount;
    engine::net::RequestOptions options;
    options.rangeFrom = rangeFrom;
    options.fileCrc32 = keepFileCrc32;
    options.maxBytes = maxBytes;
    _webClient = HttpClient::Download(url, path, options);
    _watch = CoroutineHelper::Run(Watch(_webClient));
}

void WebDownloader::Cancel() {
    if (_webClient) _webClient->Cancel();
}

void WebDownloader::OnProgressChanged(int32_t percent) {
    Progress = percent;
    // With notifyDelta 10, percentages 4, 11, 19 and 21 notify at 11 and 21. The last step to 100
    // may go unnotified.
    if (_progressCallback && percent - lastProgress >= notifyDelta) {
        _progressCallback(percent);
        lastProgress = percent;
    }
}

void WebDownloader::OnCompleted(std::optional<Error> error) {
    ExceptionError = std::move(error);
    Finish = !ExceptionError;
    uint64_t transfer = _transferCount;
    if (_completeCallback) _completeCallback(Finish);
    // The callback may have started the next transfer; that one is running.
    if (transfer == _transferCount) Downloading = false;
}

engine::Task<> WebDownloader::Watch(engine::net::HttpRequestPtr request) {
    for (;;) {
        // Read before the numbers: once done, the final numbers are visible.
        bool done = request->isDone();
        int32_t percent = static_cast<int32_t>(request->progress() * 100.0f);
        if (percent != Progress) OnProgressChanged(percent);
        if (done) {
            std::optional<Error> error;
            if (request->error() != HttpError::None)
                error = Error{request->error(), request->responseCode(), request->errorText()};
            _watch = {};
            OnCompleted(std::move(error));
            co_return;
        }
        co_await engine::NextFrame{};
    }
}
