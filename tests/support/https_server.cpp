/*
 * Runs an HTTPS file server on a thread of its own and lets a test spoil chosen answers. The
 * constructor makes certificates, binds a port and returns once the server is running; after that
 * each request enters Serve, which takes the fault set for its path, answers and records what was
 * asked. Faults, records, the stop flag and the release count are shared between the test and the
 * serving threads under one mutex, and one condition variable wakes answers that are paused or
 * held.
 */
#include "support/https_server.h"

#include <httplib.h>

#include <algorithm>
#include <stdexcept>

#include "engine/net/http_client.h"
#include "serve/file_answer.h"
#include "serve/safe_path.h"
#include "serve/tls_certs.h"

namespace fs = std::filesystem;

namespace testing_support {

void MakeTestCertificates(const fs::path& dir, const HttpsServerOptions& options) {
    serve::CertificateRequest request;
    request.dnsNames = options.dnsNames;
    // Emptied first so that loopbackIp alone decides whether the certificate covers 127.0.0.1.
    request.ipAddresses.clear();
    if (options.loopbackIp) request.ipAddresses.push_back("127.0.0.1");
    if (!serve::MakeCertificates(dir, request)) throw std::runtime_error("test certificates");
}

HttpsServer::HttpsServer(fs::path root, HttpsServerOptions options) : root_(std::move(root)) {
    MakeTestCertificates(certDir_.path(), options);
    caFile_ = certDir_ / "ca.pem";
    server_ = std::make_unique<httplib::SSLServer>((certDir_ / "server.pem").c_str(),
                                                   (certDir_ / "server.key").c_str());
    if (!server_->is_valid()) throw std::runtime_error("test HTTPS server could not load its certificate");
    server_->set_keep_alive_max_count(1000);
    server_->set_keep_alive_timeout(2);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); };
    server_->Get(".*", handler);
    serve::AnswerLibraryErrors(*server_, handler);
    // Binding before the thread starts means the port is known, and Url() usable, as soon as the
    // constructor returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test HTTPS server could not bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() is a no-op until the accept loop runs, so a quick Stop() would hang.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpsServer::~HttpsServer() { Stop(); }

void HttpsServer::Stop() {
    // A second call, such as the destructor's after an explicit Stop(), finds the thread already
    // joined and returns.
    if (!thread_.joinable()) return;
    {
        // The flag changes under the mutex so that a waiter between testing it and falling asleep
        // cannot miss the wake-up. Held answers must be let go before the join, because the
        // listening thread ends only after its workers do.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Idle kept-alive connections would otherwise hold the server's threads until they time out.
    engine::net::HttpClient::CloseIdleConnections();
    server_->stop();
    thread_.join();
}

std::string HttpsServer::Url(const std::string& path) const { return UrlFor("127.0.0.1", path); }

std::string HttpsServer::UrlFor(const std::string& host, const std::string& path) const {
    return "https://" + host + ":" + std::to_string(port_) + "/" + path;
}

void HttpsServer::SetFault(const std::string& path, HttpsFault fault) {
    std::lock_guard lock(mutex_);
    faults_[path] = std::move(fault);
}

void HttpsServer::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

void HttpsServer::ReleaseStalls() {
    {
        std::lock_guard lock(mutex_);
        // A count rather than a flag frees just the answers held now. One held at 0 leaves when
        // this becomes 1; one that stalls later notes 1 and waits for 2.
        ++releaseGeneration_;
    }
    wake_.notify_all();
}

std::vector<HttpsRequestRecord> HttpsServer::Requests() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the test can read it while serving threads append more.
    return requests_;
}

int HttpsServer::RequestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                          [&](const HttpsRequestRecord& r) { return r.path == path; }));
}

int HttpsServer::ConnectionCount() const {
    std::lock_guard lock(mutex_);
    // Three requests over one kept-alive connection share a client port and count as 1.
    return static_cast<int>(clientPorts_.size());
}

bool HttpsServer::TakeFault(const std::string& path, HttpsFault& fault) {
    std::lock_guard lock(mutex_);
    auto it = faults_.find(path);
    if (it == faults_.end()) return false;
    fault = it->second;
    // With times at 2, the first request leaves 1 and the second reaches 0 and removes the entry;
    // -1 is never counted down. The fault was copied out above, so erasing it here does not affect
    // the caller.
    if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
    return true;
}

bool HttpsServer::Wait(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    // wait_for returns the predicate's value, hence the negation: true means the full time passed.
    // A wake-up from ReleaseStalls() does not cut the pause short.
    return !wake_.wait_for(lock, duration, [this] { return stopping_; });
}

void HttpsServer::HoldUntilReleased() {
    std::unique_lock lock(mutex_);
    uint64_t generation = releaseGeneration_;
    wake_.wait(lock, [&] { return stopping_ || releaseGeneration_ != generation; });
}

void HttpsServer::Record(HttpsRequestRecord record) {
    std::lock_guard lock(mutex_);
    clientPorts_.insert(record.remotePort);
    requests_.push_back(std::move(record));
}

void HttpsServer::Serve(const httplib::Request& req, httplib::Response& res) {
    // Drops the leading slash, so "/a/b.bin" becomes "a/b.bin", the form SetFault uses as its key.
    // An empty path is kept as it is, since substr(1) would throw on it.
    HttpsRequestRecord record{req.path.substr(req.path.empty() ? 0 : 1), req.get_header_value("Range"),
                              req.remote_port, 0, {}};
    for (const auto& [name, value] : req.headers) record.headers.emplace(name, value);
    // The answer's range is decided here, so the library must not cut the body again.
    const_cast<httplib::Request&>(req).ranges.clear();
    // Recording happens before the library sends the response, so a client that has its answer
    // finds the request in Requests().
    auto finish = [&](int status) {
        res.status = status;
        record.status = status;
        Record(record);
    };

    HttpsFault fault;
    bool faulty = TakeFault(record.path, fault);
    // The delay comes first and combines with what follows; if Stop() interrupts it, the request
    // ends as 503. After it a redirect wins over a status.
    if (faulty && fault.delay.count() > 0 && !Wait(fault.delay)) return finish(503);
    if (faulty && !fault.redirectTo.empty()) {
        res.set_header("Location", fault.redirectTo);
        res.set_content("moved", "text/plain");
        return finish(302);
    }
    if (faulty && fault.status != 0) {
        res.set_content("status " + std::to_string(fault.status), "text/plain");
        return finish(fault.status);
    }

    // Files, ranges and the spoiled bodies are salvo-serve's own.
    serve::Fault spoil;
    // Only faults that shape the file's answer are passed on; the delay, redirect and status were
    // handled above, and TakeFault has already counted this use.
    if (faulty) {
        spoil.ignoreRange = fault.ignoreRange;
        spoil.wrongBytes = fault.wrongBytes;
        spoil.dropAfter = fault.dropAfter;
        spoil.stallAfter = fault.stallAfter;
        spoil.endless = fault.endless;
        spoil.trickle = fault.trickle;
    }
    const auto file = serve::ResolveInside(root_, record.path);
    // Holds and pauses go through this server's own waits, so Stop() can end them.
    const serve::FileAnswer answer =
        file ? serve::AnswerFile(
                   req, res, *file, &spoil, [this](const serve::Fault&) { HoldUntilReleased(); },
                   [this](std::chrono::milliseconds pause) { return Wait(pause); })
             : serve::FileAnswer{404, 0};
    if (!file) res.set_content("not found", "text/plain");
    finish(answer.status);
}

}  // namespace testing_support
