/*
 * Answers version requests and release files over HTTPS, with faults mixed in by path. Start
 * prepares the certificate, binds the port and settles the public base URL; Run then blocks in the
 * accept loop until Stop. Requests enter Handle, which sends admin paths to ServeAdmin and
 * otherwise takes a fault and passes it to ServeGateway or ServeFile. mutex_ guards the stop flag
 * and the request records, and wake_ ends pending waits once the flag is set.
 */
#include "serve/content_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <thread>

#include "serve/file_answer.h"
#include "serve/safe_path.h"
#include "serve/tls_certs.h"
#include "util/log.h"

namespace fs = std::filesystem;

namespace serve {
namespace {

constexpr const char* kGatewayPath = "/api/ver/get2";
constexpr const char* kReleasePrefix = "/res/";
constexpr const char* kAdminPrefix = "/admin/";
// At this many records, Record drops newer ones until the list is cleared, which bounds memory in
// long runs.
constexpr size_t kMaxRecords = 100000;

// inet_pton gives 1 only for a complete literal, so a host name yields false. The 16 bytes fit the
// larger IPv6 form.
bool IsIpAddress(const std::string& host) {
    unsigned char buf[16];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

bool IsWildcard(const std::string& host) { return host == "0.0.0.0" || host == "::"; }

// The last form is an IPv4 loopback client seen through an IPv6 socket.
bool IsLoopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

// A variable that is set but empty counts as unset and falls through to the next choice.
fs::path DefaultCertDir() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) return fs::path(state) / "salvo-serve";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/state/salvo-serve";
    return fs::temp_directory_path() / "salvo-serve";
}

void Text(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body + "\n", "text/plain");
}

}  // namespace

// The catalog and the fault rules are held by reference and must outlive the server.
ContentServer::ContentServer(ReleaseCatalog& catalog, FaultRules& faults, ServerOptions options)
    : catalog_(catalog), faults_(faults), options_(std::move(options)) {}

// Run must have returned before the object goes, since it still writes running_ after the accept
// loop ends.
ContentServer::~ContentServer() { Stop(); }

// On success options_ holds a certificate and a key path: given ones pass through unread,
// generated ones come from the certificate directory. Only the generated case sets caFile_.
bool ContentServer::PrepareCertificate(std::string& error) {
    if (!options_.certFile.empty() || !options_.keyFile.empty()) {
        if (options_.certFile.empty() || options_.keyFile.empty()) {
            error = "--cert and --key go together";
            return false;
        }
        if (!options_.caOut.empty()) {
            error = "--ca-out needs the generated certificate (leave out --cert/--key)";
            return false;
        }
        return true;
    }
    fs::path dir = options_.certDir.empty() ? DefaultCertDir() : options_.certDir;
    CertificateRequest request;
    request.validDays = 825;
    request.caName = "Salvo Serve Local CA";
    request.serverName = "Salvo Serve";
    // An IP literal goes to ipAddresses and another name to dnsNames. Wildcards and the two local
    // names add nothing to the request.
    for (const std::string& name : {options_.host}) {
        if (IsWildcard(name) || name == "localhost" || name == "127.0.0.1") continue;
        (IsIpAddress(name) ? request.ipAddresses : request.dnsNames).push_back(name);
    }
    // Usable files are kept, so a restart with the same request goes on using the same CA.
    if (!CertificatesUsable(dir, request)) {
        if (!MakeCertificates(dir, request)) {
            error = "cannot make a certificate in " + dir.string();
            return false;
        }
        util::LogInfo("{0}", "salvo-serve: made a local CA and certificate in " + dir.string());
    }
    auto files = CertificateFiles::In(dir);
    options_.certFile = files.serverCert;
    options_.keyFile = files.serverKey;
    caFile_ = files.caCert;
    if (!options_.caOut.empty()) {
        std::error_code ec;
        if (options_.caOut.has_parent_path()) fs::create_directories(options_.caOut.parent_path(), ec);
        // This call overwrites ec, so a directory that could not be created shows up as the copy's
        // error.
        fs::copy_file(caFile_, options_.caOut, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = "cannot write " + options_.caOut.string() + ": " + ec.message();
            return false;
        }
        caFile_ = options_.caOut;
    }
    return true;
}

// The order matters: the server object needs the certificate paths, and the base URL needs the
// port that was really bound.
bool ContentServer::Start(std::string& error) {
    if (!catalog_.Current()) {
        error = "no release to serve";
        return false;
    }
    if (!PrepareCertificate(error)) return false;
    server_ = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(), options_.keyFile.c_str());
    if (!server_->is_valid()) {
        error = "cannot load the certificate " + options_.certFile.string() + " with its key";
        return false;
    }
    // A delayed answer holds its worker for the whole wait. The floor of two means that a setting
    // of 1 or less still leaves another worker.
    int threads = std::max(2, options_.threads);
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    server_->set_keep_alive_max_count(100000);
    server_->set_keep_alive_timeout(5);
    // Without it each answer on a reused connection waits for the client's delayed ACK (about 40 ms).
    server_->set_tcp_nodelay(true);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); };
    // The library routes HEAD through its GET handlers, so these two patterns cover the methods
    // Handle tests for.
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    AnswerLibraryErrors(*server_, handler);
    // With port 0 the system picks a free port and port_ receives it. A failed bind leaves a value
    // that is not positive, which Run checks as well.
    if (options_.port == 0) port_ = server_->bind_to_any_port(options_.host);
    else port_ = server_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
    if (port_ <= 0) {
        error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
        return false;
    }
    if (!options_.publicUrl.empty()) {
        std::string base = options_.publicUrl;
        while (!base.empty() && base.back() == '/') base.pop_back();
        // Without trailing slashes, so a path that begins with "/" can be appended directly.
        options_.gateway.publicBase = base;
    } else {
        // A wildcard can be bound but is no address to connect to, so the URL names the loopback
        // address. An IPv6 host gets brackets, "::1" becoming "[::1]", to keep its colons apart
        // from the port's.
        std::string host = IsWildcard(options_.host) ? "127.0.0.1" : options_.host;
        if (host.find(':') != std::string::npos) host = "[" + host + "]";
        options_.gateway.publicBase = "https://" + host + ":" + std::to_string(port_);
    }
    return true;
}

void ContentServer::Run() {
    if (!server_ || port_ <= 0) return;
    {
        // Set under the lock that Stop takes for stopping_: either Run sees the stop and returns,
        // or Stop sees running_ and waits for the accept loop.
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        running_ = true;
    }
    server_->listen_after_bind();
    // Lets a Stop that is waiting for the accept loop give up when listening has already ended.
    running_ = false;
}

// Only the first call acts. stopping_ is never reset, so a stopped server cannot run again.
void ContentServer::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
    }
    // Wakes the handlers sleeping in Wait, so their worker threads can finish.
    wake_.notify_all();
    if (!server_) return;
    // The library ignores stop() until its accept loop runs: wait for Run to get there.
    while (running_ && !server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->stop();
}

// True when the full duration has passed. wait_for returns the predicate's value, hence the
// negation, and the predicate keeps a spurious wakeup from ending the wait early.
bool ContentServer::Wait(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, duration, [this] { return stopping_; });
}

// Returns a copy, so callers can walk the records without holding the lock while requests go on.
std::vector<RequestRecord> ContentServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// The count comes from the caller, as the body may not have been sent yet; -1 marks an endless
// gateway answer. Logging happens before the lock is taken.
void ContentServer::Record(const httplib::Request& req, const httplib::Response& res, int64_t bytes) {
    RequestRecord record{req.method, req.path, req.get_header_value("Range"), res.status, bytes, req.remote_port};
    if (options_.logRequests) {
        std::string line = "salvo-serve: " + record.method + " " + record.path;
        if (!record.range.empty()) line += " [" + record.range + "]";
        util::LogInfo("{0}", line + " -> " + std::to_string(record.status) + " (" + std::to_string(bytes) + " bytes)");
    }
    std::lock_guard lock(mutex_);
    if (requests_.size() < kMaxRecords) requests_.push_back(std::move(record));
}

void ContentServer::Handle(const httplib::Request& req, httplib::Response& res) {
    // Ranges are answered here, so the library must not cut the body again.
    const_cast<httplib::Request&>(req).ranges.clear();
    // Tested before a fault is taken, so admin requests use up no rule, cannot be blocked by one
    // and are not recorded.
    if (req.path.rfind(kAdminPrefix, 0) == 0) {
        ServeAdmin(req, res);
        return;
    }
    // Taking counts against the rule's times even when the path turns out to be unknown and gets a
    // 404.
    std::optional<Fault> fault = faults_.Take(req.path);
    // The delay comes before the status, so "delay=500,status=503" waits 500 ms and then answers
    // 503. A stop during the delay also gives 503, but leaves no record.
    if (fault && fault->delay.count() > 0 && !Wait(fault->delay)) {
        Text(res, 503, "stopping");
        return;
    }
    if (fault && fault->status != 0) {
        Text(res, fault->status, "status " + std::to_string(fault->status) + " (injected)");
        Record(req, res, static_cast<int64_t>(res.body.size()));
        return;
    }
    if (req.method == "GET" && req.path == kGatewayPath) ServeGateway(req, res, fault);
    else if ((req.method == "GET" || req.method == "HEAD") && req.path.rfind(kReleasePrefix, 0) == 0) ServeFile(req, res, fault);
    else {
        Text(res, 404, "not found");
        Record(req, res, 0);
    }
}

// A redirect or an endless body ends the answer here, while wrong-bytes only changes the body and
// goes on, so it combines with drop.
void ContentServer::ServeGateway(const httplib::Request& req, httplib::Response& res, const std::optional<Fault>& fault) {
    std::string body = catalog_.GatewayAnswer(options_.gateway);
    if (fault && AnswerRedirectHttp(req, res, *fault)) {
        Record(req, res, 0);
        return;
    }
    if (fault && fault->endless) {
        AnswerEndless(res, std::move(body), "application/json");
        Record(req, res, -1);
        return;
    }
    // Flipping all bits keeps the length but changes every byte.
    if (fault && fault->wrongBytes) std::transform(body.begin(), body.end(), body.begin(), [](char c) { return static_cast<char>(~c); });
    // A cut at or past the end does nothing: with a body of 200 bytes, drop=200 sends the normal
    // answer.
    if (fault && fault->dropAfter >= 0 && static_cast<size_t>(fault->dropAfter) < body.size()) {
        // Announce the whole length, then cut the connection: a truncated answer.
        auto text = std::make_shared<std::string>(std::move(body));
        int64_t drop = fault->dropAfter;
        res.status = 200;
        // The library calls the provider after this method has returned, so the lambda shares
        // ownership of the text.
        res.set_content_provider(text->size(), "application/json",
                                 [text, drop](size_t offset, size_t, httplib::DataSink& sink) {
                                     // With drop=10 the first call writes bytes 0 to 9; the next,
                                     // at offset 10, returns false, which makes the library
                                     // abandon the answer. drop=0 sends no body at all.
                                     if (static_cast<int64_t>(offset) >= drop) return false;
                                     return sink.write(text->data() + offset, static_cast<size_t>(drop) - offset);
                                 });
        Record(req, res, static_cast<int64_t>(text->size()));
        return;
    }
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body, "application/json");
    Record(req, res, static_cast<int64_t>(body.size()));
}

// "/res/r1/a/b.bin" is split into release "r1" and the path "a/b.bin" below its directory. A
// missing slash, an unknown release or an unresolved path all give the same 404.
void ContentServer::ServeFile(const httplib::Request& req, httplib::Response& res, const std::optional<Fault>& fault) {
    std::string rest = req.path.substr(std::char_traits<char>::length(kReleasePrefix));
    size_t slash = rest.find('/');
    auto release = slash == std::string::npos ? nullptr : catalog_.Find(rest.substr(0, slash));
    // slash + 1 is evaluated only when a release was found, which implies that slash is a real
    // position.
    auto file = release ? ResolveInside(release->dir, rest.substr(slash + 1)) : std::nullopt;
    if (!file) {
        Text(res, 404, "not found");
        Record(req, res, 0);
        return;
    }
    // Both callbacks go through Wait, so Stop cuts them short; the second also reports whether its
    // pause ran in full.
    const FileAnswer answer = AnswerFile(
        req, res, *file, fault ? &*fault : nullptr, [this](const Fault& f) { Wait(f.stallFor); },
        [this](std::chrono::milliseconds pause) { return Wait(pause); });
    Record(req, res, answer.bytes);
}

// Each operation is matched by path and method together, so a known path with the wrong method
// ends in the final 404. Any method but POST counts as a read.
void ContentServer::ServeAdmin(const httplib::Request& req, httplib::Response& res) {
    if (!IsLoopback(req.remote_addr)) {
        Text(res, 403, "the admin interface answers loopback clients only");
        return;
    }
    const std::string& path = req.path;
    std::string error;
    bool post = req.method == "POST";
    if (path == "/admin/status" && !post) {
        std::string text = "current " + catalog_.Current()->name + "\n";
        for (const auto& name : catalog_.Names()) text += "release " + name + "\n";
        for (const auto& rule : faults_.Describe()) text += "fault " + rule + "\n";
        res.status = 200;
        res.set_content(text, "text/plain");
    } else if (path == "/admin/release" && post) {
        // Select reports a failure through its result and error, which becomes the 404 text.
        if (catalog_.Select(req.get_param_value("name"), error)) Text(res, 200, "current " + catalog_.Current()->name);
        else Text(res, 404, error);
    } else if (path == "/admin/next" && post) {
        Text(res, 200, "current " + catalog_.SelectNext());
    } else if (path == "/admin/reload" && post) {
        // Any failure turns the answer into a 500 that lists the failures, one per line.
        auto failures = catalog_.Reload();
        std::string text;
        for (const auto& f : failures) text += f + "\n";
        Text(res, failures.empty() ? 200 : 500, failures.empty() ? "reloaded" : text);
    } else if (path == "/admin/fault" && post) {
        // The rule is the body: globs and "=" would need escaping in a query.
        if (faults_.Add(req.body, error)) Text(res, 200, "added");
        else Text(res, 400, error);
    } else if (path == "/admin/faults/clear" && post) {
        faults_.Clear();
        Text(res, 200, "cleared");
    } else if (path == "/admin/requests" && !post) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        w.StartArray();
        // Works on the copy from Requests, so the lock is not held while the JSON is written.
        for (const auto& r : Requests()) {
            w.StartObject();
            w.Key("method"); w.String(r.method);
            w.Key("path"); w.String(r.path);
            w.Key("range"); w.String(r.range);
            w.Key("status"); w.Int(r.status);
            w.Key("bytes"); w.Int64(r.bytes);
            w.Key("port"); w.Int(r.remotePort);
            w.EndObject();
        }
        w.EndArray();
        res.status = 200;
        res.set_content(buffer.GetString(), "application/json");
    } else if (path == "/admin/requests/clear" && post) {
        {
            // The inner block releases the lock before the answer is built.
            std::lock_guard lock(mutex_);
            requests_.clear();
        }
        Text(res, 200, "cleared");
    } else {
        Text(res, 404, "unknown admin operation (docs/serve.md)");
    }
}

}  // namespace serve
