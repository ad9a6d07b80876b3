#pragma once
// The development version gateway and content server (salvo-serve): answers
// "/api/ver/get2" with the current release's version record and serves the
// release trees below "/res/<name>/" over HTTPS with byte ranges. Faults can
// be injected per path; a loopback-only "/admin/" interface switches releases
// and faults while it runs (docs/serve.md).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "serve/fault_rules.h"
#include "serve/release_catalog.h"

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace serve {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8443;                      // 0: any free port
    std::filesystem::path certFile, keyFile;  // both or neither: given certificate
    std::filesystem::path certDir;        // where a generated CA and certificate are kept
    std::filesystem::path caOut;          // copy of the generated CA for `salvo --ca-file`
    std::string publicUrl;                // base of ResRoot instead of https://host:port
    GatewaySettings gateway;              // publicBase is filled in by Start
    bool logRequests = true;
    int threads = 16;
};

struct RequestRecord {
    std::string method, path, range;
    int status = 0;
    int64_t bytes = 0;  // body bytes announced
    int remotePort = 0;
};

class ContentServer {
public:
    ContentServer(ReleaseCatalog& catalog, FaultRules& faults, ServerOptions options);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Loads or makes the certificate and binds. false with error text.
    bool Start(std::string& error);
    void Run();   // serves until Stop(); call after Start
    void Stop();  // from any thread; ends stalls and delays at once

    int port() const { return port_; }
    std::string baseUrl() const { return options_.gateway.publicBase; }
    const std::filesystem::path& caFile() const { return caFile_; }  // empty with a given certificate
    std::vector<RequestRecord> Requests() const;

private:
    bool PrepareCertificate(std::string& error);
    void Handle(const httplib::Request& req, httplib::Response& res);
    void ServeGateway(const httplib::Request& req, httplib::Response& res, const std::optional<Fault>& fault);
    void ServeFile(const httplib::Request& req, httplib::Response& res, const std::optional<Fault>& fault);
    void ServeAdmin(const httplib::Request& req, httplib::Response& res);
    bool Wait(std::chrono::milliseconds duration);  // false when stopping
    void Record(const httplib::Request& req, const httplib::Response& res, int64_t bytes);

    ReleaseCatalog& catalog_;
    FaultRules& faults_;
    ServerOptions options_;
    std::filesystem::path caFile_;
    std::unique_ptr<httplib::SSLServer> server_;
    int port_ = 0;
    std::atomic<bool> running_{false};

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<RequestRecord> requests_;
};

}  // namespace serve
