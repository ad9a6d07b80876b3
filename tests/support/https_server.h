#pragma once
// An HTTPS file server on a free loopback port for tests, answering files,
// ranges and faults through salvo-serve's own code (serve/file_answer.h). It
// makes a test certificate authority and a server certificate for 127.0.0.1
// and "localhost" when created, serves the files of a folder, and can be told
// to misbehave per exact path.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/test_env.h"

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace testing_support {

// How the server misbehaves for a path. Faults combine (a delay before a drop).
struct HttpsFault {
    std::chrono::milliseconds delay{0};  // wait before answering
    int status = 0;                      // answer this status with a short text body instead of the file
    std::string redirectTo;              // answer 302 with this "Location" (a path or a URL)
    bool ignoreRange = false;            // answer 200 with the whole file even when a range is asked
    bool wrongBytes = false;             // send the right number of bytes, each one altered
    int64_t dropAfter = -1;              // close the connection after this many body bytes
    int64_t stallAfter = -1;             // send this many body bytes, then hold until ReleaseStalls() or Stop()
    int times = -1;                      // the fault applies to this many requests, then the path is healthy (-1: always)
    bool endless = false;                // the body goes on without end after the file
    std::chrono::milliseconds trickle{0};  // one body byte per this long

    static HttpsFault Delay(std::chrono::milliseconds d) { HttpsFault f; f.delay = d; return f; }
    static HttpsFault Status(int code) { HttpsFault f; f.status = code; return f; }
    static HttpsFault Redirect(std::string to) { HttpsFault f; f.redirectTo = std::move(to); return f; }
    static HttpsFault IgnoreRange() { HttpsFault f; f.ignoreRange = true; return f; }
    static HttpsFault WrongBytes() { HttpsFault f; f.wrongBytes = true; return f; }
    static HttpsFault DropAfter(int64_t bytes) { HttpsFault f; f.dropAfter = bytes; return f; }
    static HttpsFault StallAfter(int64_t bytes) { HttpsFault f; f.stallAfter = bytes; return f; }
    static HttpsFault Endless() {
        HttpsFault f;
        f.endless = true;
        return f;
    }
    static HttpsFault Trickle(std::chrono::milliseconds each) {
        HttpsFault f;
        f.trickle = each;
        return f;
    }
    HttpsFault Times(int count) const { HttpsFault f = *this; f.times = count; return f; }
};

struct HttpsRequestRecord {
    std::string path;
    std::string range;  // the "Range" header, empty when absent
    int remotePort = 0;
    int status = 0;
    std::multimap<std::string, std::string> headers;
};

struct HttpsServerOptions {
    std::vector<std::string> dnsNames{"localhost"};  // names the certificate is issued for
    bool loopbackIp = true;                          // the certificate also covers 127.0.0.1
};

// Writes "ca.pem" (a test certificate authority), "server.pem" and
// "server.key" (a server certificate it issued) into dir.
void MakeTestCertificates(const std::filesystem::path& dir, const HttpsServerOptions& options = {});

class HttpsServer {
public:
    explicit HttpsServer(std::filesystem::path root, HttpsServerOptions options = {});
    ~HttpsServer();
    HttpsServer(const HttpsServer&) = delete;
    HttpsServer& operator=(const HttpsServer&) = delete;

    bool running() const { return port_ > 0; }
    int port() const { return port_; }
    // "https://127.0.0.1:<port>/<path>" (path without a leading "/").
    std::string Url(const std::string& path) const;
    std::string UrlFor(const std::string& host, const std::string& path) const;
    // PEM of the test certificate authority that issued the server certificate.
    const std::filesystem::path& caFile() const { return caFile_; }

    void SetFault(const std::string& path, HttpsFault fault);  // path without a leading "/"
    void ClearFaults();
    void ReleaseStalls();

    std::vector<HttpsRequestRecord> Requests() const;
    int RequestCount(const std::string& path) const;
    int ConnectionCount() const;  // distinct client connections seen (by client port)

    void Stop();

private:
    void Serve(const httplib::Request& request, httplib::Response& response);
    bool TakeFault(const std::string& path, HttpsFault& fault);
    bool Wait(std::chrono::milliseconds duration);  // false when stopping
    void HoldUntilReleased();
    void Record(HttpsRequestRecord record);

    std::filesystem::path root_;
    TempDir certDir_;
    std::filesystem::path caFile_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    uint64_t releaseGeneration_ = 0;
    std::map<std::string, HttpsFault> faults_;
    std::vector<HttpsRequestRecord> requests_;
    std::set<int> clientPorts_;
};

}  // namespace testing_support
