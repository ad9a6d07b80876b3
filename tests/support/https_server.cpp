#include "support/https_server.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/net/http_client.h"
#include "serve/tls_certs.h"

namespace fs = std::filesystem;

namespace testing_support {

void MakeTestCertificates(const fs::path& dir, const HttpsServerOptions& options) {
    serve::CertificateRequest request;
    request.dnsNames = options.dnsNames;
    request.ipAddresses.clear();
    if (options.loopbackIp) request.ipAddresses.push_back("127.0.0.1");
    if (!serve::MakeCertificates(dir, request)) throw std::runtime_error("test certificates");
}

namespace {

// --- ranges ------------------------------------------------------------------------

// "bytes=N-" or "bytes=N-M"; false for anything else (served whole).
bool ParseRange(const std::string& header, int64_t size, int64_t& first, int64_t& last) {
    if (header.rfind("bytes=", 0) != 0 || header.find(',') != std::string::npos) return false;
    std::string span = header.substr(6);
    size_t dash = span.find('-');
    if (dash == std::string::npos || dash == 0) return false;
    try {
        first = std::stoll(span.substr(0, dash));
        last = dash + 1 < span.size() ? std::stoll(span.substr(dash + 1)) : size - 1;
    } catch (...) {
        return false;
    }
    last = std::min(last, size - 1);
    return true;
}

std::shared_ptr<std::string> ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream ss;
    ss << in.rdbuf();
    return std::make_shared<std::string>(ss.str());
}

constexpr size_t kChunk = 16 * 1024;

}  // namespace

HttpsServer::HttpsServer(fs::path root, HttpsServerOptions options) : root_(std::move(root)) {
    MakeTestCertificates(certDir_.path(), options);
    caFile_ = certDir_ / "ca.pem";
    server_ = std::make_unique<httplib::SSLServer>((certDir_ / "server.pem").c_str(),
                                                   (certDir_ / "server.key").c_str());
    if (!server_->is_valid()) throw std::runtime_error("test HTTPS server could not load its certificate");
    server_->set_keep_alive_max_count(1000);
    server_->set_keep_alive_timeout(2);
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test HTTPS server could not bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() is a no-op until the accept loop runs, so a quick Stop() would hang.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpsServer::~HttpsServer() { Stop(); }

void HttpsServer::Stop() {
    if (!thread_.joinable()) return;
    {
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
        ++releaseGeneration_;
    }
    wake_.notify_all();
}

std::vector<HttpsRequestRecord> HttpsServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int HttpsServer::RequestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                          [&](const HttpsRequestRecord& r) { return r.path == path; }));
}

int HttpsServer::ConnectionCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(clientPorts_.size());
}

bool HttpsServer::TakeFault(const std::string& path, HttpsFault& fault) {
    std::lock_guard lock(mutex_);
    auto it = faults_.find(path);
    if (it == faults_.end()) return false;
    fault = it->second;
    if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
    return true;
}

bool HttpsServer::Wait(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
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
    HttpsRequestRecord record{req.path.substr(req.path.empty() ? 0 : 1), req.get_header_value("Range"),
                              req.remote_port, 0, {}};
    for (const auto& [name, value] : req.headers) record.headers.emplace(name, value);
    // The answer's range is decided here, so the library must not cut the body again.
    const_cast<httplib::Request&>(req).ranges.clear();
    auto finish = [&](int status) {
        res.status = status;
        record.status = status;
        Record(record);
    };

    HttpsFault fault;
    bool faulty = TakeFault(record.path, fault);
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

    fs::path file = (root_ / record.path).lexically_normal();
    auto rel = file.lexically_relative(root_.lexically_normal());
    auto content = (!rel.empty() && *rel.begin() != "..") ? ReadWhole(file) : nullptr;
    if (!content || fs::is_directory(file)) {
        res.set_content("not found", "text/plain");
        return finish(404);
    }

    int64_t size = static_cast<int64_t>(content->size());
    int64_t first = 0;
    int64_t last = size - 1;
    int status = 200;
    if (!record.range.empty() && !(faulty && fault.ignoreRange) && ParseRange(record.range, size, first, last)) {
        if (first >= size || first > last) {
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            res.set_content("", "text/plain");
            return finish(416);
        }
        status = 206;
        res.set_header("Content-Range",
                       "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
    }
    size_t length = static_cast<size_t>(last - first + 1);
    if (length == 0) {
        res.set_content("", "application/octet-stream");
        return finish(status);
    }
    auto body = std::make_shared<std::string>(content->substr(static_cast<size_t>(first), length));
    if (faulty && fault.wrongBytes)
        std::transform(body->begin(), body->end(), body->begin(), [](char c) { return static_cast<char>(~c); });
    int64_t dropAfter = faulty ? fault.dropAfter : -1;
    int64_t stallAfter = faulty ? fault.stallAfter : -1;
    res.set_content_provider(length, "application/octet-stream",
                             [this, body, dropAfter, stallAfter](size_t offset, size_t remaining, httplib::DataSink& sink) {
                                 int64_t at = static_cast<int64_t>(offset);
                                 if (stallAfter >= 0 && at >= stallAfter) {
                                     HoldUntilReleased();
                                     return false;
                                 }
                                 if (dropAfter >= 0 && at >= dropAfter) return false;
                                 size_t n = std::min(remaining, kChunk);
                                 int64_t limit = stallAfter >= 0 ? stallAfter : dropAfter;
                                 if (limit >= 0) n = std::min(n, static_cast<size_t>(limit - at));
                                 return sink.write(body->data() + offset, n);
                             });
    finish(status);
}

}  // namespace testing_support
