// HTTP/2 where the server offers it, against nginx on loopback (skipped when
// nginx is not installed): requests to one host share one connection.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/net/http_client.h"
#include "engine/net/net_test_util.h"
#include "support/https_server.h"
#include "support/test_env.h"

// POSIX leaves it to the program to declare environ; posix_spawn below hands it on so that nginx
// inherits this process's environment.
extern char** environ;

using engine::net::HttpClient;
using engine::net::HttpError;
using net_test::WaitDone;
using net_test::WaitFor;
using testing_support::ReadFile;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

const char* const kNginx = "/usr/sbin/nginx";

// Lets the kernel choose: sin_port stays zero, bind assigns a free port, and getsockname reads it
// back. The socket is closed again so that nginx can listen on that number.
int FreeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// Tells whether something is listening yet. It sends no bytes, so the probes add no request lines
// to the access log that the test counts. Each try uses a fresh socket, since one whose connect
// failed cannot be portably reused.
bool Accepts(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// nginx in the foreground with its whole prefix in a temp folder; the access
// log shows each request's protocol and connection number.
class Nginx {
public:
    explicit Nginx(const fs::path& site) {
        // Must come before the start: the configuration names server.pem and server.key in this
        // folder, and nginx will not start without them.
        testing_support::MakeTestCertificates(dir_.path());
        port_ = FreeLoopbackPort();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before nginx reads it. "daemon off" keeps the spawned process as the master;
        // otherwise it would fork and exit, and pid_ would no longer name the server. The temp
        // paths replace built-in locations that may need more rights. The log format has three
        // fields separated by spaces, which the test reads back in that order.
        std::ofstream(dir_ / "nginx.conf") << "daemon off;\n"
            "worker_processes 1;\n"
            "pid " << (dir_ / "nginx.pid").string() << ";\n"
            "error_log " << (dir_ / "error.log").string() << ";\n"
            "events { worker_connections 64; }\n"
            "http {\n"
            "  log_format t '$server_protocol $connection $request_uri';\n"
            "  access_log " << (dir_ / "access.log").string() << " t;\n"
            "  client_body_temp_path " << dir_.str() << ";\n"
            "  proxy_temp_path " << dir_.str() << ";\n"
            "  fastcgi_temp_path " << dir_.str() << ";\n"
            "  uwsgi_temp_path " << dir_.str() << ";\n"
            "  scgi_temp_path " << dir_.str() << ";\n"
            "  server {\n"
            "    listen 127.0.0.1:" << port_ << " ssl http2;\n"
            "    ssl_certificate " << (dir_ / "server.pem").string() << ";\n"
            "    ssl_certificate_key " << (dir_ / "server.key").string() << ";\n"
            "    root " << site.string() << ";\n"
            "  }\n"
            "}\n";
        std::string conf = (dir_ / "nginx.conf").string();
        std::string prefix = dir_.str() + "/";
        // Holds pointers into conf and prefix, so both strings must live until posix_spawn
        // returns. The closing nullptr marks the end of the list.
        const char* argv[] = {kNginx, "-p", prefix.c_str(), "-c", conf.c_str(), nullptr};
        // posix_spawn returns an error number and may leave pid_ unspecified on failure, hence the
        // explicit zero that running() and Stop rely on.
        if (posix_spawn(&pid_, kNginx, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
        // Returning from the constructor means either that the port accepts connections or that
        // the process was stopped and running() is false.
        if (pid_ > 0 && !WaitFor([&] { return Accepts(port_); })) Stop();
    }
    ~Nginx() { Stop(); }

    bool running() const { return pid_ > 0; }
    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + "/" + path; }
    fs::path caFile() const { return dir_ / "ca.pem"; }
    std::string AccessLog() const { return ReadFile(dir_ / "access.log"); }

    void Stop() {
        // Makes a second call harmless, such as the destructor's after an explicit Stop. It also
        // matters for kill, where a pid of 0 would signal the test's own process group.
        if (pid_ <= 0) return;
        kill(pid_, SIGQUIT);  // graceful: the access log is flushed
        int status = 0;
        // Waits until nginx has exited and reaps it, so the log is complete on return and no
        // zombie process stays behind.
        waitpid(pid_, &status, 0);
        pid_ = 0;
    }

private:
    // The destructor body stops nginx before the members are destroyed, so the folder outlasts the
    // process that writes into it.
    TempDir dir_;
    int port_ = 0;
    pid_t pid_ = 0;
};

TEST(Http2Test, RequestsToOneHostShareOneHttp2Connection) {
    if (!fs::exists(kNginx)) GTEST_SKIP() << "nginx is not installed";
    TempDir site;
    site.Write("a.txt", "alpha");
    site.Write("b.bin", net_test::Pattern(100000));
    Nginx nginx(site.path());
    ASSERT_TRUE(nginx.running());
    ASSERT_TRUE(HttpClient::SetExtraCaFile(nginx.caFile()));

    // Two at once (multiplexed) and two after each other (kept alive).
    auto a = HttpClient::Get(nginx.Url("a.txt"), 10);
    // Started without waiting for the first, so both requests can be under way together; the loop
    // further down waits for each one before the next.
    auto b = HttpClient::Get(nginx.Url("b.bin"), 10);
    ASSERT_TRUE(WaitDone(a));
    ASSERT_TRUE(WaitDone(b));
    EXPECT_EQ(a->body(), "alpha");
    EXPECT_TRUE(b->body() == net_test::Pattern(100000));
    for (int i = 0; i < 2; ++i) {
        auto again = HttpClient::Get(nginx.Url("a.txt"), 10);
        ASSERT_TRUE(WaitDone(again));
        EXPECT_EQ(again->error(), HttpError::None) << again->errorText();
    }
    HttpClient::Reset();
    nginx.Stop();

    // Read after Stop has returned; a log read while nginx still runs could lack the last lines.
    std::istringstream log(nginx.AccessLog());
    std::string protocol;
    std::string connection;
    std::string uri;
    std::set<std::string> connections;
    int lines = 0;
    while (log >> protocol >> connection >> uri) {
        ++lines;
        EXPECT_EQ(protocol, "HTTP/2.0") << uri;
        connections.insert(connection);
    }
    // Two parallel and two sequential requests make 4. The count also keeps an empty log from
    // passing, as the loop would then have checked nothing.
    EXPECT_EQ(lines, 4);
    // Equal connection numbers on all lines leave one entry in the set; a second connection would
    // add another.
    EXPECT_EQ(connections.size(), 1u);
}

}  // namespace
