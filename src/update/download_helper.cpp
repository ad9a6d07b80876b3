#include "update/download_helper.h"

#include <filesystem>
#include <system_error>

#include "core/coroutine_helper.h"
#include "core/glog.h"
#include "core/run.h"
#include "util/log.h"

using engine::net::HttpClient;
using engine::net::RequestOptions;

DownloadHelper::State& DownloadHelper::Downloads() { return core::Run().Get<State>(); }

DownloadHelper::State::~State() { Stop(); }

void DownloadHelper::State::Stop() {
    for (auto& [url, handle] : coroutines) CoroutineHelper::StopCoroutine(handle);
    coroutines.clear();
    // Cancel returns once the network thread has let go of the partial file,
    // so a new download of the same URL can resume from it at once.
    for (auto& [url, entry] : requests) entry.request->Cancel();
    requests.clear();
}

engine::Coroutine DownloadHelper::Download(const std::string& downPath, const std::string& savePath,
                                           Callback callback) {
    std::error_code ec;
    std::filesystem::create_directories(savePath, ec);
    if (Downloads().requests.contains(downPath)) return Downloads().coroutines[downPath];
    engine::Coroutine handle = CoroutineHelper::Run(DownloadTask(downPath, savePath, std::move(callback)));
    // A task that failed in its first step has already reported it.
    if (handle.IsRunning() || Downloads().requests.contains(downPath)) Downloads().coroutines[downPath] = handle;
    return handle;
}

void DownloadHelper::StopDownload() { Downloads().Stop(); }

bool DownloadHelper::PartialFileInUse(const std::string& pathName) {
    for (const auto& [url, entry] : Downloads().requests) {
        if (entry.handler->pathName() == pathName && !entry.request->isDone()) return true;
    }
    return false;
}

void DownloadHelper::Forget(const std::string& downPath, const engine::net::HttpRequestPtr& request) {
    State& s = Downloads();
    auto it = s.requests.find(downPath);
    if (it == s.requests.end() || it->second.request != request) return;
    s.requests.erase(it);
    s.coroutines.erase(downPath);
}

engine::Task<> DownloadHelper::DownloadTask(std::string downPath, std::string savePath, Callback callback) {
    auto fail = [&](const std::string& reason) {
        util::LogError("[DownloadHelper] Download {0} failed: {1}", downPath, reason);
        if (callback) callback(-1.0);
    };

    // The last "/" segment, query included.
    std::string fileName = downPath.substr(downPath.rfind('/') + 1);
    if (fileName.empty() || fileName == "." || fileName == "..") {
        fail("no file name in the URL");  // it would name the folder itself
        co_return;
    }
    auto handler = std::make_shared<DownloadFileHandler>(savePath, fileName);
    if (PartialFileInUse(handler->pathName())) {
        fail("another download is writing " + handler->pathName());
        co_return;
    }
    RequestOptions options;
    options.rangeFrom = handler->nowLength();
    options.receiveBufferSize = DownloadFileHandler::kReceiveBufferSize;
    auto request = HttpClient::Stream(downPath, handler, options);
    Downloads().requests[downPath] = Request{request, handler};

    for (;;) {
        co_await engine::WaitForEndOfFrame{};
        // Read the request first: once it is done, the handler's last state is visible.
        bool ended = request->isDone();
        if (callback) {
            int64_t sum = handler->sumLength();
            if (sum == 0) {
                callback(0.0);
            } else {
                double fraction = static_cast<double>(handler->nowLength()) / static_cast<double>(sum);
                if (fraction < 1.0) callback(fraction);
            }
        }
        if (handler->IsDone()) {
            if (callback) callback(1.0);
            co_return;
        }
        if (ended) {
            std::string reason = handler->failure();
            if (reason.empty()) reason = request->errorText();
            if (reason.empty()) reason = "the content did not complete";
            // A failed download is not joined: asking again retries from the partial file.
            Forget(downPath, request);
            fail(reason);
            co_return;
        }
    }
}
