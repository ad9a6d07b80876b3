#include "engine/net/transfer_io.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>
#include <system_error>

#include "engine/net/disk_writer.h"

namespace engine::net {
namespace {

// Error bodies are kept for diagnostics only.
constexpr size_t kMaxErrorBody = 64 * 1024;

// Header names may arrive in any case, and HTTP/2 sends them in lower case. The casts matter
// because tolower is undefined for negative char values.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

// Header lines reach OnHeader with their line ending, which counts as space here, so the blank
// line that ends the headers trims to empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Accepts a whole non-negative number or nothing: "100" gives 100, while "*", "12x", "-5", an
// empty string and a value too large for 64 bits give the fallback.
int64_t ParseInt(std::string_view s, int64_t fallback = -1) {
    s = Trim(s);
    int64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return (ec == std::errc() && end == s.data() + s.size() && value >= 0) ? value : fallback;
}

// "HTTP/1.1 206 Partial Content", "HTTP/2 200"
int32_t ParseStatusLine(std::string_view line) {
    size_t space = line.find(' ');
    if (space == std::string_view::npos) return 0;
    std::string_view rest = line.substr(space + 1);
    return static_cast<int32_t>(ParseInt(rest.substr(0, 3), 0));
}

// "bytes 100-199/1000", "bytes */1000", "bytes 100-199/*"
void ParseContentRange(std::string_view value, Transfer::Response& response) {
    value = Trim(value);
    if (!StartsWithNoCase(value, "bytes ")) return;
    value.remove_prefix(6);
    size_t slash = value.find('/');
    if (slash == std::string_view::npos) return;
    std::string_view span = value.substr(0, slash);
    response.totalLength = ParseInt(value.substr(slash + 1));
    size_t dash = span.find('-');
    if (dash != std::string_view::npos) response.rangeStart = ParseInt(span.substr(0, dash));
}

// Returns false so that a caller can record the reason and fail in one statement. The first
// caller's 0 makes curl end with a write error, and FinishTransfer then reports this reason
// instead.
bool Abort(Transfer& t, HttpError reason, std::string text) {
    t.abortReason = reason;
    t.abortText = std::move(text);
    return false;
}

// The most the answer may bring (RequestOptions::maxBytes); 0: no limit.
int64_t Limit(const Transfer& t) {
    if (t.options.maxBytes > 0) return t.options.maxBytes;
    return t.kind == TransferKind::Memory ? kDefaultMaxBodyBytes : 0;
}

// What the target holds before the body's first byte: the kept part of a continued file.
int64_t Held(const Transfer& t) {
    const bool continued = t.kind == TransferKind::File && t.options.rangeFrom > 0 && t.response.status == 206;
    return continued ? t.options.rangeFrom : 0;
}

bool TooLarge(Transfer& t) {
    return Abort(t, HttpError::TooLarge,
                 "answer longer than its limit of " + std::to_string(Limit(t)) + " bytes: " + t.url);
}

bool IsHttps(std::string_view url) { return StartsWithNoCase(url, "https://"); }

// Disk thread: makes the file ready for the answer's bytes, queued behind them.
void OpenOutputFile(Transfer& t, bool resume) {
    namespace fs = std::filesystem;
    // The calls taking an error code do not throw, so a failure on the disk thread becomes the
    // request's error text.
    std::error_code ec;
    if (resume) {
        // Drop anything past the resume point so the answer lands where it belongs.
        if (fs::exists(t.file, ec) && fs::file_size(t.file, ec) != static_cast<uintmax_t>(t.options.rangeFrom))
            fs::resize_file(t.file, static_cast<uintmax_t>(t.options.rangeFrom), ec);
        if (ec) {
            t.fileErrorText = "cannot resize " + t.file.string() + ": " + ec.message();
            t.writeFailed.store(true);
            return;
        }
    }
    // Append mode continues at the resume point set above; "wb" empties a file left from before.
    t.out = std::fopen(t.file.c_str(), resume ? "ab" : "wb");
    if (!t.out) t.writeFailed.store(true);
}

// The file is opened on the disk thread, so the network thread never waits on
// the file system; a failure there stops the transfer at its next bytes.
void QueueOutputFile(Transfer& t) {
    // A 200 answer to a range request carries the whole body, so the file is rewritten. A range
    // from 0 also starts a new file, even when the answer is 206.
    const bool resume = t.options.rangeFrom > 0 && t.response.status == 206;
    // These fields are set before the job is queued, since the disk thread works with them from
    // then on.
    t.fileCrc = 0;
    t.fileWrittenWhole = !resume;
    t.fileQueued = true;
    DiskWriter::Instance().Then([transfer = t.shared_from_this(), resume] { OpenOutputFile(*transfer, resume); });
}

// The final response's headers are complete.
bool StartResponse(Transfer& t) {
    auto& r = t.response;
    r.started = true;
    t.status.store(r.status);
    t.contentLength.store(r.contentLength);
    // A partial answer elsewhere than asked would splice wrong bytes into the file.
    if (t.options.rangeFrom >= 0 && r.status == 206 && r.rangeStart != t.options.rangeFrom)
        return Abort(t, HttpError::Network, "partial answer does not start at byte " + std::to_string(t.options.rangeFrom));
    if (t.kind == TransferKind::Stream) {
        ResponseInfo info{r.status, r.contentLength, r.rangeStart, r.totalLength};
        if (!t.receiver->ReceiveResponse(info)) return Abort(t, HttpError::Receiver, "response refused by the receiver");
    }
    if (r.status >= 400) return true;
    if (const int64_t limit = Limit(t); limit > 0 && r.contentLength >= 0 && Held(t) + r.contentLength > limit)
        return TooLarge(t);
    if (t.kind == TransferKind::File) QueueOutputFile(t);
    return true;
}

}  // namespace

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    size_t length = size * count;
    std::string_view line(data, length);
    auto& r = t.response;
    // Once the final response is under way, later lines are a chunked body's
    // trailers: they neither start a response again nor change this one.
    if (r.started) return length;
    if (StartsWithNoCase(line, "HTTP/")) {
        r = Transfer::Response{};
        r.status = ParseStatusLine(line);
        t.skippingRedirectBody = false;
    } else if (line == "\r\n" || line == "\n") {
        // Only the empty line ends the headers; a line of white space is a
        // folded continuation of the one before.
        if (r.status < 200) return length;  // 1xx interim answer
        if (r.status >= 300 && r.status < 400 && r.hasLocation) {
            // What came over HTTPS must not go on in the clear.
            if (r.insecureLocation) {
                Abort(t, HttpError::Insecure, "redirect from HTTPS to plain HTTP refused: " + t.url);
                return 0;
            }
            t.skippingRedirectBody = true;  // curl follows it
            return length;
        }
        if (!StartResponse(t)) return 0;
    } else if (StartsWithNoCase(line, "content-length:")) {
        r.contentLength = ParseInt(line.substr(15));
    } else if (StartsWithNoCase(line, "content-range:")) {
        ParseContentRange(line.substr(14), r);
    } else if (StartsWithNoCase(line, "location:")) {
        const std::string_view location = Trim(line.substr(9));
        r.hasLocation = !location.empty();
        r.insecureLocation = IsHttps(t.url) && StartsWithNoCase(location, "http:");
    }
    return length;
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    size_t length = size * count;
    if (t.cancelRequested.load()) return 0;
    if (t.skippingRedirectBody) return length;
    if (!t.response.started && !StartResponse(t)) return 0;
    if (t.response.status >= 400) {
        t.body.append(data, std::min(length, kMaxErrorBody - std::min(kMaxErrorBody, t.body.size())));
        return length;
    }
    if (const int64_t limit = Limit(t);
        limit > 0 && Held(t) + t.downloaded.load() + static_cast<int64_t>(length) > limit) {
        TooLarge(t);
        return 0;
    }
    switch (t.kind) {
    case TransferKind::Memory:
        t.body.append(data, length);
        break;
    case TransferKind::File:
        if (t.writeFailed.load()) {
            Abort(t, HttpError::File, "");  // the disk thread's text, once it has published
            return 0;
        }
        DiskWriter::Instance().Write(t.shared_from_this(), data, length);
        break;
    case TransferKind::Stream:
        if (!t.receiver->ReceiveData(reinterpret_cast<const uint8_t*>(data), length)) {
            Abort(t, HttpError::Receiver, "data refused by the receiver");
            return 0;
        }
        break;
    }
    t.downloaded.fetch_add(static_cast<int64_t>(length));
    return length;
}

namespace {

// curl also calls this while no data arrives, so a cancel takes effect on a quiet connection. A
// non-zero return ends the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancelRequested.load() ? 1 : 0;
}

void PublishNow(Transfer& t, HttpError error, std::string text) {
    bool fileFailed = t.fileQueued && t.writeFailed.load();
    // FinishFile stands on the left so that it runs even when an earlier write has failed.
    if (t.out) fileFailed = !DiskWriter::FinishFile(t) || fileFailed;
    // A file failure replaces success or a File abort, but a cancel, timeout or network error
    // keeps its own reason.
    if (fileFailed && (error == HttpError::None || error == HttpError::File)) {
        error = HttpError::File;
        text = !t.fileErrorText.empty() ? t.fileErrorText : "cannot write " + t.file.string();
    }
    // The receiver is told before done is set, so whoever sees a finished stream knows that
    // CompleteContent has returned.
    if (error == HttpError::None && t.kind == TransferKind::Stream) t.receiver->CompleteContent();
    // Written before done, because other threads read these without a lock once done is true.
    t.error = error;
    t.errorText = std::move(text);
    {
        // Held while done is set, so that a thread in Cancel cannot test the flag, miss the signal
        // and sleep on.
        std::lock_guard lock(t.doneMutex);
        t.done.store(true);
    }
    t.doneSignal.notify_all();
    if (t.options.onDone) t.options.onDone({t.error, t.status.load(), t.errorText, t.WholeFileCrc()});
    // After the callback: a download it chains on counts before this one stops counting.
    transfersInFlight.fetch_sub(1);
}

// A file's opening and last bytes may still wait on the disk thread: it closes
// the file and publishes once they are done.
void Publish(Transfer& t, HttpError error, std::string text) {
    // Without a queued file there is nothing to wait for, and the outcome is published on the
    // calling thread.
    if (!t.fileQueued) return PublishNow(t, error, std::move(text));
    DiskWriter::Instance().Then([transfer = t.shared_from_this(), error, text = std::move(text)]() mutable {
        PublishNow(*transfer, error, std::move(text));
    });
}

}  // namespace

CURL* CreateEasyHandle(Transfer& t, CURLSH* share) {
    CURL* easy = curl_easy_init();
    if (!easy) {
        FinishTransfer(t, HttpError::Network, "cannot create a transfer");
        return nullptr;
    }
    curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.curlError);
    curl_easy_setopt(easy, CURLOPT_SHARE, share);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Salvo");
    // URLs come from servers' answers: plain web transfers only.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request made over HTTPS stays on it (the header check says why first).
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, IsHttps(t.url) ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(easy, CURLOPT_PIPEWAIT, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (t.caBundle) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, t.caBundle->path().c_str());
        // The bundle holds the system's authorities already. Without a CA folder
        // curl keeps the parsed bundle for later connections instead of parsing
        // its ~150 certificates again for every handshake.
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    if (t.options.timeoutSeconds > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(t.options.timeoutSeconds * 1000.0));
    if (t.options.rangeFrom >= 0) {
        std::string range = std::to_string(t.options.rangeFrom) + "-";
        curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());  // curl copies option strings
    }
    if (t.options.receiveBufferSize > 0)
        curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(std::min<size_t>(t.options.receiveBufferSize,
                                                                                        CURL_MAX_READ_SIZE)));
    if (!t.options.headers.empty()) {
        for (const auto& header : t.options.headers) t.requestHeaders = curl_slist_append(t.requestHeaders, header.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.requestHeaders);
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    return easy;
}

void DestroyEasyHandle(Transfer& t, CURL* easy) {
    // The handle goes first, as it still refers to the header list freed next.
    curl_easy_cleanup(easy);
    curl_slist_free_all(t.requestHeaders);
    t.requestHeaders = nullptr;
}

// The order of the tests decides which cause is reported: a cancel wins over everything, even a
// completed transfer, and a callback's reason wins over the general error curl makes of it.
void FinishTransfer(Transfer& t, CURLcode result) {
    if (t.cancelRequested.load()) return Publish(t, HttpError::Cancelled, "Cancelled");
    if (result == CURLE_OK && !t.response.started) {
        // A body-less answer whose header end was not seen as such (should not happen).
        if (!StartResponse(t)) result = CURLE_WRITE_ERROR;
    }
    if (result == CURLE_OK) {
        int32_t status = t.status.load();
        if (status >= 400) return Publish(t, HttpError::Status, "HTTP " + std::to_string(status));
        return Publish(t, HttpError::None, "");
    }
    if (t.abortReason != HttpError::None) return Publish(t, t.abortReason, t.abortText);
    if (result == CURLE_OPERATION_TIMEDOUT) return Publish(t, HttpError::Timeout, "Request timeout");
    // The error buffer has the more exact text; it is empty when curl wrote nothing there.
    std::string text = t.curlError[0] ? std::string(t.curlError) : std::string(curl_easy_strerror(result));
    Publish(t, HttpError::Network, std::move(text));
}

// Goes through Publish as well, so a download stopped by a cancel or shutdown still has its file
// closed on the disk thread before it counts as done.
void FinishTransfer(Transfer& t, HttpError error, const std::string& text) {
    Publish(t, error, text);
}

}  // namespace engine::net
