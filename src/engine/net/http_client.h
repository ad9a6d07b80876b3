#pragma once
// HTTP(S) client. Every transfer runs on one network thread that drives all
// connections (kept alive and reused per host, HTTP/2 where offered); the
// caller's thread only polls a request's numbers and flags. Server
// certificates are always verified.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::net {

enum class HttpError : int32_t {
    None = 0,
    Network = 1,    // name lookup, connection, TLS or certificate failure, short or broken transfer
    Timeout = 2,    // the request's time limit passed
    Status = 3,     // the server answered with a status of 400 or above
    Cancelled = 4,  // Cancel(), the request was dropped, or the client shut down
    File = 5,       // the destination file could not be written
    Receiver = 6,   // the stream receiver refused the response or its data
    TooLarge = 7,   // the answer is longer than the request's limit (RequestOptions::maxBytes)
    Insecure = 8,   // a redirect would have left HTTPS
};

// The final response (after redirects) as a stream receiver sees it.
struct ResponseInfo {
    int32_t status = 0;
    int64_t contentLength = -1;  // announced body length, -1 when not announced
    int64_t rangeStart = -1;     // first byte of a partial answer ("Content-Range"), -1 without one
    int64_t totalLength = -1;    // full length from "Content-Range", -1 when not given
};

// Receives a response body as it arrives. Called on the network thread, one
// call at a time, so implementations keep what the main thread reads atomic.
class StreamReceiver {
public:
    virtual ~StreamReceiver() = default;
    // The final response's headers are in (any status). false stops the transfer.
    virtual bool ReceiveResponse(const ResponseInfo& info) = 0;
    // A chunk of a body with a status below 400. false stops the transfer.
    virtual bool ReceiveData(const uint8_t* data, size_t length) = 0;
    // The whole body of a successful (2xx) response has been received.
    virtual void CompleteContent() = 0;
};

// What a finished request came to, as its HttpRequest reports it.
struct HttpOutcome {
    HttpError error = HttpError::None;
    int32_t status = 0;
    std::string errorText;
    std::optional<uint32_t> fileCrc32;
};

struct RequestOptions {
    double timeoutSeconds = 0;         // whole transfer; 0 = no limit
    int64_t rangeFrom = -1;            // >= 0 sends "Range: bytes=<rangeFrom>-"
    size_t receiveBufferSize = 0;      // bytes read from the connection at once; 0 = the library's default
    std::vector<std::string> headers;  // extra request headers, "Name: value" (e.g. "If-Range: ...")
    bool fileCrc32 = false;            // Download: keep the CRC-32 of the file as it is written (fileCrc32())
    // The most a successful answer may bring: the body kept in memory (Get),
    // handed to a receiver (Stream), or the length the file may reach
    // (Download, counting the part a range continues). An answer announcing
    // more, or sending more, stops with HttpError::TooLarge. 0: a Get keeps
    // at most kDefaultMaxBodyBytes; the other kinds have no limit.
    int64_t maxBytes = 0;
    // Called once when the request is done, whatever the outcome, after its
    // results are final: on the network or disk thread (or on the caller's,
    // when the request could not even be handed over). Keep it short and never
    // wait in it; it may start new requests.
    std::function<void(const HttpOutcome&)> onDone;
    // Called on the network thread when the connection is done with the
    // request (whatever the outcome), before a download's last bytes are on
    // disk and before onDone: a window of transfers can start the next one
    // here without waiting for the disk. Not called when the request never
    // reached the network thread. Keep it short; it may start new requests.
    std::function<void()> onReceived;
};

// What a Get without its own limit keeps in memory at most.
inline constexpr int64_t kDefaultMaxBodyBytes = 256ll * 1024 * 1024;

struct Transfer;

// One request. All accessors are safe from any thread at any time; the
// results (error, body) are final once isDone() is true.
class HttpRequest {
public:
    explicit HttpRequest(std::shared_ptr<Transfer> transfer);
    ~HttpRequest();  // cancels a transfer still running
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    const std::string& url() const;
    bool isDone() const;
    HttpError error() const;        // None until done, and after success
    std::string errorText() const;  // empty unless error() != None
    int32_t responseCode() const;   // final status, 0 before any response
    std::string body() const;       // Get: the body; other kinds: the body of an error status
    int64_t downloadedBytes() const;  // body bytes of this response so far
    int64_t contentLength() const;    // announced length of this response, -1 unknown
    float progress() const;           // downloaded / announced in [0, 1]; 1 once done without error
    // Download with RequestOptions::fileCrc32: the CRC-32 of the whole file,
    // once done without error, when this transfer wrote it from its first
    // byte (not when it continued a partial file). Saves reading it back.
    std::optional<uint32_t> fileCrc32() const;

    // Stops the transfer; when it returns the network thread no longer touches
    // the request's file or receiver. Ends with HttpError::Cancelled unless it
    // was already done.
    void Cancel();

private:
    std::shared_ptr<Transfer> transfer_;
};

using HttpRequestPtr = std::shared_ptr<HttpRequest>;

class HttpClient final {
public:
    // GET into memory.
    static HttpRequestPtr Get(const std::string& url, double timeoutSeconds = 0);
    static HttpRequestPtr Get(const std::string& url, const RequestOptions& options);

    // GET into a file. Without a range the file is created or overwritten once
    // the response arrives. With rangeFrom, a partial answer starting at
    // rangeFrom continues the file from there; a whole-body answer (the server
    // ignored the range) rewrites it from the start. Error statuses never
    // touch the file.
    static HttpRequestPtr Download(const std::string& url, const std::filesystem::path& file,
                                   const RequestOptions& options = {});

    // GET delivered to a receiver on the network thread.
    static HttpRequestPtr Stream(const std::string& url, std::shared_ptr<StreamReceiver> receiver,
                                 const RequestOptions& options = {});

    // A PEM file of extra trusted certificate authorities, trusted besides the
    // system's. Empty path: only the system's. false (and a log line) when the
    // file cannot be read; the system's stay in use. Applies to new requests.
    static bool SetExtraCaFile(const std::filesystem::path& path);

    // Requests started and not yet finished (a request counts until its
    // completion callback returned). Any thread. The frame loop reads it to
    // keep fixed steps from outrunning the network (Engine::RunFixed).
    static int32_t TransfersInFlight();

    // Closes kept-alive connections once no transfer is running.
    static void CloseIdleConnections();

    // Cancels every transfer and stops the network thread; the next request
    // starts it again.
    static void Shutdown();

    // Shutdown() and back to the default settings.
    static void Reset();
};

}  // namespace engine::net
