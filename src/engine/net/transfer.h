#pragma once
// The state of one request, shared by its HttpRequest handle and the network
// thread. Fields under "network thread" are touched only there; the results
// are published by setting `done` (release) after they are final.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "engine/net/http_client.h"

struct curl_slist;

namespace engine::net {

enum class TransferKind { Memory, File, Stream };

struct Transfer {
    // Fixed at creation.
    TransferKind kind = TransferKind::Memory;
    std::string url;
    RequestOptions options;
    std::filesystem::path file;
    std::shared_ptr<StreamReceiver> receiver;
    std::shared_ptr<const std::string> caBundle;  // null: the system's bundle

    // Read by any thread.
    std::atomic<bool> done{false};
    std::atomic<bool> cancelRequested{false};
    std::atomic<int32_t> status{0};
    std::atomic<int64_t> downloaded{0};
    std::atomic<int64_t> contentLength{-1};

    // Final once done.
    HttpError error = HttpError::None;
    std::string errorText;
    std::string body;

    // Network thread.
    struct Response {
        int32_t status = 0;
        int64_t contentLength = -1;
        int64_t rangeStart = -1;
        int64_t totalLength = -1;
        bool hasLocation = false;
        bool started = false;  // the final response's headers were handed on
    } response;
    bool skippingRedirectBody = false;
    HttpError abortReason = HttpError::None;  // why a callback stopped the transfer
    std::string abortText;
    std::FILE* out = nullptr;
    curl_slist* requestHeaders = nullptr;
    char curlError[256] = {};  // CURL_ERROR_SIZE

    // Waiting for the end (Cancel).
    std::mutex doneMutex;
    std::condition_variable doneSignal;
};

}  // namespace engine::net
