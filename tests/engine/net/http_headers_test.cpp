// Response headers as servers really send them: folded lines, trailers. A
// plain-HTTP loopback server answers each connection with one canned answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/net/http_client.h"
#include "engine/net/net_test_util.h"
#include "support/test_env.h"

using namespace engine::net;
using net_test::WaitDone;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// Answers every connection with `answer` and closes it.
class CannedServer {
public:
    // The zeroed sin_port asks the kernel for a free port, and getsockname writes the chosen one
    // back into address. If bind, listen or getsockname fails, no thread starts and port_ stays 0.
    explicit CannedServer(std::string answer) : answer_(std::move(answer)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~CannedServer() {
        // The flag goes up before shutdown, which on Linux makes a blocked accept return an error,
        // so Serve leaves its loop and the join can finish.
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        if (thread_.joinable()) thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/file.bin"; }

private:
    void Serve() {
        while (!stopping_) {
            int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[4096];
            // The empty line can be split across two reads, so the search runs over everything
            // gathered so far. If the client closes early, the answer is still attempted.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            (void)::send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
            ::shutdown(client, SHUT_WR);
            // Reads until the client closes its side. Closing with unread bytes pending could
            // reset the connection and cost the client the tail of the answer.
            while (::recv(client, buffer, sizeof buffer, 0) > 0) {
            }
            ::close(client);
        }
    }

    std::string answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// The iterator's own descriptor is listed too, in each call alike, so it cancels out when two
// results are compared.
size_t OpenFiles() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

struct HeaderCase {
    const char* name;
    std::string answer;
    int64_t rangeFrom;     // -1: no range asked
    std::string before;    // the file before the download
    std::string expected;  // the file after it
};

TEST(HttpHeaders, OnlyTheEmptyLineEndsTheHeaders) {
    // Lines of only blanks continue X-Pad, so the fields after them still count; a parser that
    // stopped there would put "Content-Length: 5" into the file. In the chunked cases the
    // trailer's length of 99 or range from 0 must change nothing.
    const HeaderCase cases[] = {
        {"white space line", "HTTP/1.1 200 OK\r\nX-Pad: a\r\n \r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello",
         -1, "", "hello"},
        {"tab line", "HTTP/1.1 200 OK\r\nX-Pad: a\r\n\t\r\n\t \r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello",
         -1, "", "hello"},
        {"resumed after a white space line",
         "HTTP/1.1 206 Partial Content\r\nX-Pad: a\r\n \r\nContent-Range: bytes 3-4/5\r\nContent-Length: 2\r\n"
         "Connection: close\r\n\r\nlo",
         3, "hel", "hello"},
        {"chunked with a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X-Sum\r\nConnection: close\r\n\r\n"
         "5\r\nhello\r\n0\r\nX-Sum: 1\r\nContent-Length: 99\r\n\r\n",
         -1, "", "hello"},
        {"resumed, chunked with a trailer",
         "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 3-4/5\r\nTransfer-Encoding: chunked\r\n"
         "Connection: close\r\n\r\n2\r\nlo\r\n0\r\nContent-Range: bytes 0-4/5\r\n\r\n",
         3, "hel", "hello"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir.path() / "out.bin";
        CannedServer server(c.answer);
        // The client is shut down before both counts, so they compare like with like. The server
        // is built earlier, which puts its listening socket in both.
        HttpClient::Shutdown();
        const size_t openBefore = OpenFiles();
        for (int i = 0; i < 8; ++i) {
            // Each round completes the file, so the partial one is written afresh: "hel" plus "lo"
            // from offset 3 gives "hello". Without one, later rounds must replace the old "hello",
            // not append to it.
            if (!c.before.empty()) dir.Write("out.bin", c.before);
            RequestOptions options;
            options.rangeFrom = c.rangeFrom;
            auto request = HttpClient::Download(server.Url(), file, options);
            ASSERT_TRUE(WaitDone(request));
            EXPECT_EQ(request->error(), HttpError::None) << request->errorText();
            EXPECT_EQ(ReadFile(file), c.expected);
        }
        HttpClient::Shutdown();
        // Each download opened its file once, and closed it.
        EXPECT_EQ(OpenFiles(), openBefore);
    }
}

}  // namespace
