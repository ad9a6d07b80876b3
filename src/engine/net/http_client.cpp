/*
 * Starts HTTP transfers and gives callers a handle for watching or cancelling them. Each
 * HttpClient call fills in a Transfer, and Start attaches the current certificate bundle, wraps
 * the transfer in an HttpRequest and submits it to the NetWorker. Handle and worker share the
 * Transfer: its atomic counters can be read at any time, its plain result fields only once done is
 * set. The mutex guards just the extra bundle.
 */
#include "engine/net/http_client.h"

#include <algorithm>
#include <mutex>

#include "engine/log.h"
#include "engine/net/ca_bundle.h"
#include "engine/net/net_worker.h"
#include "engine/net/transfer.h"

namespace engine::net {
namespace {

std::mutex settingsMutex;
std::shared_ptr<const CaBundle> extraCaBundle;  // null: system CAs only

HttpRequestPtr Start(std::shared_ptr<Transfer> transfer) {
    {
        std::lock_guard lock(settingsMutex);
        // The transfer keeps the bundle it started with; a later SetExtraCaFile affects only
        // transfers started afterwards.
        transfer->caBundle = extraCaBundle;
    }
    auto request = std::make_shared<HttpRequest>(transfer);
    // Counted before submission, so the worker never holds a transfer that the count has missed.
    transfersInFlight.fetch_add(1);
    NetWorker::Instance().Submit(std::move(transfer));
    return request;
}

std::shared_ptr<Transfer> NewTransfer(TransferKind kind, const std::string& url, const RequestOptions& options) {
    auto t = std::make_shared<Transfer>();
    t->kind = kind;
    t->url = url;
    t->options = options;
    return t;
}

}  // namespace

// --- HttpRequest ---------------------------------------------------------------

HttpRequest::HttpRequest(std::shared_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}

HttpRequest::~HttpRequest() {
    // Dropping the last handle aborts a running transfer, so callers must keep the returned
    // pointer until it is done.
    if (!transfer_->done.load()) Cancel();
}

const std::string& HttpRequest::url() const { return transfer_->url; }
bool HttpRequest::isDone() const { return transfer_->done.load(); }
// None is also returned while the transfer runs, so it means success only together with isDone.
HttpError HttpRequest::error() const { return isDone() ? transfer_->error : HttpError::None; }
std::string HttpRequest::errorText() const { return isDone() ? transfer_->errorText : std::string(); }
int32_t HttpRequest::responseCode() const { return transfer_->status.load(); }
std::string HttpRequest::body() const { return isDone() ? transfer_->body : std::string(); }
int64_t HttpRequest::downloadedBytes() const { return transfer_->downloaded.load(); }
int64_t HttpRequest::contentLength() const { return transfer_->contentLength.load(); }

float HttpRequest::progress() const {
    // A successful transfer reports 1 even if its length was never known. Before that an unknown
    // length gives 0, and 50 of 200 bytes gives 0.25.
    if (isDone() && transfer_->error == HttpError::None) return 1.0f;
    int64_t total = contentLength();
    if (total <= 0) return 0.0f;
    return std::clamp(static_cast<float>(static_cast<double>(downloadedBytes()) / static_cast<double>(total)), 0.0f,
                      1.0f);
}

std::optional<uint32_t> HttpRequest::fileCrc32() const {
    return isDone() ? transfer_->WholeFileCrc() : std::nullopt;
}

void HttpRequest::Cancel() {
    if (transfer_->done.load()) return;
    NetWorker::Instance().Cancel(*transfer_);
}

// --- HttpClient ----------------------------------------------------------------

HttpRequestPtr HttpClient::Get(const std::string& url, double timeoutSeconds) {
    RequestOptions options;
    options.timeoutSeconds = timeoutSeconds;
    return Get(url, options);
}

HttpRequestPtr HttpClient::Get(const std::string& url, const RequestOptions& options) {
    return Start(NewTransfer(TransferKind::Memory, url, options));
}

HttpRequestPtr HttpClient::Download(const std::string& url, const std::filesystem::path& file,
                                    const RequestOptions& options) {
    auto t = NewTransfer(TransferKind::File, url, options);
    t->file = file;
    return Start(std::move(t));
}

HttpRequestPtr HttpClient::Stream(const std::string& url, std::shared_ptr<StreamReceiver> receiver,
                                  const RequestOptions& options) {
    auto t = NewTransfer(TransferKind::Stream, url, options);
    t->receiver = std::move(receiver);
    if (!t->receiver) {
        Log::Error("[net] Stream without a receiver: " + url);
        // Falls back to collecting the body in memory, so no stream transfer is submitted with a
        // null receiver.
        t->kind = TransferKind::Memory;
    }
    return Start(std::move(t));
}

bool HttpClient::SetExtraCaFile(const std::filesystem::path& path) {
    std::shared_ptr<const CaBundle> bundle;
    if (!path.empty()) {
        // Built before taking the lock, so file reading does not hold up Start in other threads.
        bundle = CaBundle::Build(path);
        if (!bundle) Log::Error("[net] cannot read the certificate authorities in " + path.string());
    }
    std::lock_guard lock(settingsMutex);
    // A failed build stores null as well, so the earlier extra authorities are dropped and new
    // transfers use the system's alone. An empty path does the same but counts as success.
    extraCaBundle = bundle;
    return path.empty() || bundle;
}

int32_t HttpClient::TransfersInFlight() { return transfersInFlight.load(); }

void HttpClient::CloseIdleConnections() { NetWorker::Instance().CloseIdleConnections(); }

void HttpClient::Shutdown() { NetWorker::Instance().Shutdown(); }

void HttpClient::Reset() {
    // Runs before the lock is taken, so settingsMutex is not held while the worker shuts down.
    Shutdown();
    std::lock_guard lock(settingsMutex);
    extraCaBundle.reset();
}

}  // namespace engine::net
