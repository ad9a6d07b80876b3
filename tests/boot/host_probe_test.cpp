// The one-time connectivity probe: on iOS only, once per installation. The
// preference "ReqNet" becomes 1 after the first attempt, failed or not.
#include "host_fixture.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/net/http_client.h"

namespace host_test {
namespace {

// A loopback port nothing listens on: bound once, then released, so a
// connection is refused at once.
int ClosedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// A plain HTTP gateway on loopback that counts version requests.
class CountingGateway {
public:
    CountingGateway() {
        server_.Get("/api/ver/get2", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("{}", "application/json");
        });
        server_.set_keep_alive_max_count(1);  // no kept-alive connection holds up stop()
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CountingGateway() {
        engine::net::HttpClient::Shutdown();
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/ver/get2"; }
    std::atomic<int> hits{0};

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

class HostProbeTest : public HostTest {
protected:
    // One frame of 0.25 s. While a request is in flight the next frame waits
    // for its 0.25 s of wall time, as the engine's fixed steps do: the waits
    // of the probe and the gateway (game time) then cannot end before a loaded
    // machine answers on loopback.
    void PacedFrame() {
        Frames(1, 0.25f);
        const bool waiting = engine::net::HttpClient::TransfersInFlight() > 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(waiting ? 250 : 5));
    }
    // Steps frames until the update hand-off starts (boot step 15).
    bool BootUntilUpdate() {
        Boot();
        for (int i = 0; i < 400; ++i) {
            PacedFrame();
            if (log_.Contains("[Game] boot 15 ")) return true;
        }
        return false;
    }
    // Frames until the update driver has ended and its one gateway request was
    // answered ("{}" is no version record), so the request counts are final.
    bool FinishUpdate() {
        for (int i = 0; i < 400; ++i) {
            if (Game::currentLuaEnv() && log_.Contains("Updater.CheckUpdate failed. {}")) return true;
            PacedFrame();
        }
        return false;
    }
    int SavedReqNet() {
        PrefsHelper::Clear();
        PrefsHelper::Load();
        return PrefsHelper::GetInt("ReqNet", 0);
    }
};

TEST_F(HostProbeTest, FailedProbeOnIosStillMarksTheInstallation) {
    engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
    GameConfig::versionRequestUrl() = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/api/ver/get2";
    ASSERT_TRUE(BootUntilUpdate());
    EXPECT_TRUE(log_.Contains("TestHttp NetworkError wait for seconds."));
    EXPECT_EQ(SavedReqNet(), 1);
}

TEST_F(HostProbeTest, IosProbesOncePerInstallation) {
    CountingGateway gateway;
    GameConfig::versionRequestUrl() = gateway.Url();
    engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
    ASSERT_TRUE(BootUntilUpdate());
    ASSERT_TRUE(FinishUpdate());
    EXPECT_EQ(gateway.hits.load(), 2);  // the probe, then the update driver's version request
    EXPECT_FALSE(log_.Contains("TestHttp NetworkError"));
    EXPECT_EQ(SavedReqNet(), 1);

    // The next boot of the same installation reads "ReqNet" 1 and skips it. The
    // next process starts from nothing but the disk and its settings.
    engine::Engine::Reset();
    PrefsHelper::Clear();
    GameConfig::versionRequestUrl() = gateway.Url();
    log_.Clear();
    ASSERT_TRUE(BootUntilUpdate());
    ASSERT_TRUE(FinishUpdate());
    EXPECT_EQ(gateway.hits.load(), 3);  // the update driver's only
}

TEST_F(HostProbeTest, AndroidSendsNothingAndGoesOnOneFrameLater) {
    CountingGateway gateway;
    GameConfig::versionRequestUrl() = gateway.Url();
    Boot();
    Frames(1, 1.0f / 60.0f);
    EXPECT_FALSE(log_.Contains("[Game] boot 15 "));
    Frames(2, 1.0f / 60.0f);  // the probe's one frame, then the boot goes on
    EXPECT_TRUE(log_.Contains("[Game] boot 15 "));
    ASSERT_TRUE(FinishUpdate());
    EXPECT_EQ(gateway.hits.load(), 1);  // the update driver's version request only
    EXPECT_EQ(PrefsHelper::GetInt("ReqNet", 0), 0);
}

}  // namespace
}  // namespace host_test
