// Loopback download throughput: into memory, into a file, and through the
// resumable handler (which opens and closes its partial file per chunk).
// Plain HTTP on 127.0.0.1, so the figures show the client's own cost.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bench_main.h"
#include "engine/net/http_client.h"
#include "update/download_file_handler.h"

namespace {

// Runs a small HTTP server inside the benchmark process and fetches the same body from it in three
// ways. Server() starts it on first use, on a port the system picks, so the address has to come
// from Url(). Each case starts a request, sleeps in Wait until it is done, checks the outcome and
// finally reports the bytes moved. The two cases that write to disk share one scratch folder and
// remove it when they finish.
constexpr size_t kBodySize = 8 * 1024 * 1024;

// Answers every request on a connection with the same body (keep-alive).
class LoopbackServer {
public:
    // Port 0 in the zeroed address lets the system choose a free port, which getsockname then
    // reads back. The socket already listens before the thread starts, so an early client waits in
    // the queue instead of being refused.
    LoopbackServer() : body_(kBodySize, 'x') {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(listen_, 8);
        thread_ = std::thread([this] { Accept(); });
    }
    // The flag is set first; shutdown then wakes the blocked accept with an error, so Accept
    // returns and the join can finish.
    ~LoopbackServer() {
        stopping_ = true;
        shutdown(listen_, SHUT_RDWR);
        close(listen_);
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/body.bin"; }

private:
    void Accept() {
        while (!stopping_) {
            int client = accept(listen_, nullptr, nullptr);
            if (client < 0) return;
            // Each connection gets its own thread, as a kept-alive one would otherwise block the
            // next accept. Serve takes over the descriptor and closes it.
            std::thread([this, client] { Serve(client); }).detach();
        }
    }
    // Collects bytes until the blank line that ends a request's headers, since a request may
    // arrive in pieces or together with the next. The headers are not examined, so a range request
    // also gets status 200 and the full body.
    void Serve(int client) {
        std::string request;
        char buf[4096];
        for (;;) {
            ssize_t n = recv(client, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
            size_t end;
            while ((end = request.find("\r\n\r\n")) != std::string::npos) {
                request.erase(0, end + 4);
                std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) + "\r\n\r\n";
                if (!SendAll(client, head) || !SendAll(client, body_)) {
                    close(client);
                    return;
                }
            }
        }
        close(client);
    }
    static bool SendAll(int fd, const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            // send may accept only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
            // peer into an error return instead of a SIGPIPE that would end the process.
            ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    std::string body_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

LoopbackServer& Server() {
    static LoopbackServer server;
    return server;
}

// Polling adds up to one sleep, about 200 microseconds, to each measured transfer.
void Wait(const engine::net::HttpRequestPtr& request) {
    while (!request->isDone()) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

std::filesystem::path Scratch() {
    auto dir = std::filesystem::temp_directory_path() / "salvo-bench-net";
    std::filesystem::create_directories(dir);
    return dir;
}

void BM_GetIntoMemory(benchmark::State& state) {
    for (auto _ : state) {
        auto request = engine::net::HttpClient::Get(Server().Url());
        Wait(request);
        if (request->body().size() != kBodySize) state.SkipWithError("short body");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}
// The calling thread mostly sleeps in Wait, so its CPU time would make the throughput look far too
// high; real time covers the transfer.
BENCHMARK(BM_GetIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DownloadToFile(benchmark::State& state) {
    auto file = Scratch() / "body.bin";
    for (auto _ : state) {
        auto request = engine::net::HttpClient::Download(Server().Url(), file);
        Wait(request);
        if (request->error() != engine::net::HttpError::None) state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
    std::filesystem::remove_all(Scratch());
}
BENCHMARK(BM_DownloadToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResumableHandler(benchmark::State& state) {
    auto dir = Scratch().string();
    for (auto _ : state) {
        // A handler tracks a single download, so each iteration makes its own and takes the start
        // offset from it.
        auto handler = std::make_shared<DownloadFileHandler>(dir, "body.bin");
        engine::net::RequestOptions options;
        options.rangeFrom = handler->nowLength();
        options.receiveBufferSize = DownloadFileHandler::kReceiveBufferSize;
        auto request = engine::net::HttpClient::Stream(Server().Url(), handler, options);
        Wait(request);
        if (!handler->IsDone()) state.SkipWithError("handler did not complete");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
    std::filesystem::remove_all(Scratch());
}
BENCHMARK(BM_ResumableHandler)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

SALVO_BENCHMARK_MAIN();
