// Script downloads end with the game: at quit and at the cleanup of a restart.
#include "host_fixture.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/application.h"
#include "update/download_helper.h"

namespace host_test {
namespace {

// Answers every request only once released (or after a few seconds), so a
// download stays running as long as the test needs.
class StallingServer {
public:
    // The port is bound before the thread starts, so port_ is set by the time Url() can be called.
    // Listening blocks, so it gets its own thread, and the constructor returns only once the
    // server reports that it is running.
    StallingServer() {
        server_.Get("/slow.bin", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mutex_);
            // The predicate covers a release that came before the wait began, as well as spurious
            // wakeups.
            released_.wait_for(lock, std::chrono::seconds(5), [this] { return release_; });
            res.set_content("late", "application/octet-stream");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The order matters. The flag is set under the lock, so a handler between its check and its
    // sleep can't miss the wakeup. Handlers are let go before the client and server stop, and the
    // join comes last because the thread uses the members.
    ~StallingServer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        engine::net::HttpClient::Shutdown();
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/slow.bin"; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

class HostQuitTest : public HostTest {
protected:
    engine::Coroutine StartDownload() {
        Boot();
        Frames(5, 1.0f / 60.0f);
        engine::Coroutine download = DownloadHelper::Download(server_.Url(), (data_ / "dl").string());
        Frames(2, 1.0f / 60.0f);
        return download;
    }
    StallingServer server_;
};

TEST_F(HostQuitTest, QuitStopsScriptDownloads) {
    // The server is still holding its answer here, so only the quit can end the download.
    engine::Coroutine download = StartDownload();
    ASSERT_TRUE(download.IsRunning());
    engine::Application::Quit();
    EXPECT_FALSE(download.IsRunning());
}

TEST_F(HostQuitTest, RestartCleanupStopsScriptDownloads) {
    engine::Coroutine download = StartDownload();
    ASSERT_TRUE(download.IsRunning());
    GameReloader::RestartGame({"Game", "UI"});
    // No frame runs in between: the cleanup must stop the download within the call.
    EXPECT_FALSE(download.IsRunning());
}

}  // namespace
}  // namespace host_test
