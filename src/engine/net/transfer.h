#pragma once
// The state of one request, shared by its HttpRequest handle and the network
// thread. Fields under "network thread" are touched only there; the results
// are published by setting `done` (release) after they are final.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

#include "engine/net/ca_bundle.h"
#include "engine/net/http_client.h"

struct curl_slist;

namespace engine::net {

enum class TransferKind { Memory, File, Stream };

// Transfers handed to the client and not yet done (HttpClient::TransfersInFlight).
inline std::atomic<int32_t> transfersInFlight{0};

struct Transfer : std::enable_shared_from_this<Transfer> {
    // Fixed at creation.
    TransferKind kind = TransferKind::Memory;
    std::string url;
    RequestOptions options;
    std::filesystem::path file;
    std::shared_ptr<StreamReceiver> receiver;
    std::shared_ptr<const CaBundle> caBundle;  // null: the system's bundle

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
        bool insecureLocation = false;  // the redirect leaves HTTPS
        bool started = false;  // the final response's headers were handed on
    } response;
    bool skippingRedirectBody = false;
    HttpError abortReason = HttpError::None;  // why a callback stopped the transfer
    std::string abortText;
    bool fileQueued = false;        // the file's opening was handed to the disk thread
    bool fileWrittenWhole = false;  // `out` was started from its first byte

    // Disk thread (once fileQueued): `out` is opened, written and closed there.
    std::FILE* out = nullptr;
    uint32_t fileCrc = 0;           // of the bytes written to `out`
    std::string fileErrorText;      // why the file could not be prepared, when not a plain write failure
    std::atomic<bool> writeFailed{false};  // read by the network thread to stop the transfer
    curl_slist* requestHeaders = nullptr;
    char curlError[256] = {};  // CURL_ERROR_SIZE

    // The file's CRC-32 when it was asked for and the file was written whole; once done.
    std::optional<uint32_t> WholeFileCrc() const {
        if (error != HttpError::None || kind != TransferKind::File || !options.fileCrc32 || !fileWrittenWhole)
            return std::nullopt;
        return fileCrc;
    }

    // Waiting for the end (Cancel).
    std::mutex doneMutex;
    std::condition_variable doneSignal;
};

}  // namespace engine::net
