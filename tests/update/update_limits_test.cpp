// The network or the content server as an attacker: answers without end, a
// trickle of bytes, a redirect to plain http. Each is refused with one line,
// nothing is installed and the boot goes on with the installed content.
#include "updater_fixture.h"

#include <httplib.h>

namespace updater_test {
namespace {

class LimitsTest : public UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        InstallLocal("lua/main.lua", "old main");
    }
    // A release changing lua/main.lua to `size` bytes.
    void PublishMain(size_t size) {
        remote = M::XManifestInfo::Init();
        remote.files.push_back(PublishFile("lua/main.lua", Content("main", size)));
        PublishRelease(remote);
    }
    std::string MainPath() const { return ServerPath(*remote.files[0]); }
    std::string ManifestPath() const { return "res/android/manifest." + std::to_string(Crc(remote.ToJson())); }
    bool Untouched() const {
        return ReadFile(data / "lua/main.lua") == "old main" && RecordedVersion() == GameVersion::code &&
               SavedChecksum("lua/main.lua") == Crc("old main");
    }
    // Frames paced by the wall clock, so game time never runs ahead of the
    // server's trickle. False when the update still runs after `limit`.
    bool RunPaced(std::chrono::seconds limit = std::chrono::seconds(30)) {
        engine::Coroutine task = CoroutineHelper::Run(Updater::DoUpdate(nullptr));
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (task.IsRunning()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            engine::Engine::Step(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    M::XManifestInfo remote;
};

TEST_F(LimitsTest, AnAnswerWithoutEndStopsAtItsLimit) {
    struct Case {
        const char* name;
        bool gateway;  // else the manifest or the entry
        bool manifest;
        const char* setting;  // "key=value" or null
        const char* logged;   // the one line
        int entryRequests;    // how often the entry was asked for
    } cases[] = {
        {"gateway's answer", true, false, nullptr,
         "Updater.CheckUpdate failed. answer longer than its limit of 65536 bytes", 0},
        {"remote manifest", false, true, "update.manifestMaxBytes=200000",
         "UpdaterResource: fetch FAT failed. answer longer than its limit of 200000 bytes", 0},
        {"entry, cut at its declared size", false, false, nullptr,
         "UpdateResource: lua/main.lua download failed, reason : answer longer than its limit of 3000 bytes", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        AppSettings::Clear();
        server->ClearFaults();
        if (c.setting) {
            const std::string setting = c.setting;
            AppSettings::Override(setting.substr(0, setting.find('=')), setting.substr(setting.find('=') + 1));
        }
        PublishMain(3000);
        const std::string path = c.gateway ? "api/ver/get2" : c.manifest ? ManifestPath() : MainPath();
        server->SetFault(path, HttpsFault::Endless());

        ASSERT_TRUE(RunUpdate());
        EXPECT_TRUE(log.Contains(c.logged)) << testing::PrintToString(log.Errors());
        EXPECT_EQ(server->RequestCount(MainPath()), c.entryRequests);
        EXPECT_TRUE(Untouched());
        EXPECT_TRUE(Updater::success());
        EXPECT_FALSE(fs::exists(data / "update_staging/lua/main.lua.temp"));
    }
}

TEST_F(LimitsTest, ASlowLinkIsGivenUpOnAndTheBootGoesOn) {
    struct Case {
        const char* name;
        size_t size;
        int trickleMs;  // one byte per this long
        std::vector<std::pair<std::string, std::string>> settings;
        const char* logged;
    } cases[] = {
        // Bytes keep coming, but no 5 % step within the stall time: stalled, retried, given up.
        {"stall counts 5 % steps",
         20000,
         20,
         {{"update.stallSeconds", "1"}},
         "UpdateResource: lua/main.lua download freezed"},
        {"minimum rate per entry",
         2000,
         2,
         {{"update.stallSeconds", "1"}, {"update.minBytesPerSecond", "2000"}},
         "UpdateResource: lua/main.lua arrives slower than 2000 bytes/s; the update is abandoned"},
        {"total time",
         2000,
         2,
         {{"update.stallSeconds", "100"}, {"update.minBytesPerSecond", "1"}, {"update.totalSeconds", "1"}},
         "UpdateResource: the update took more than 1 s; it is abandoned and nothing is installed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        AppSettings::Clear();
        server->ClearFaults();
        for (const auto& [key, value] : c.settings) AppSettings::Override(key, value);
        PublishMain(c.size);
        server->SetFault(MainPath(), HttpsFault::Trickle(std::chrono::milliseconds(c.trickleMs)));

        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(RunPaced());
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
        EXPECT_TRUE(log.Contains(c.logged)) << testing::PrintToString(log.Errors());
        EXPECT_TRUE(Untouched());
        EXPECT_TRUE(Updater::success());
        EXPECT_TRUE(XLoader::hasInit());
        engine::net::HttpClient::Shutdown();  // ends the trickles still held by the server
    }
}

// A copy of the release on a plain http server: the redirect would work, and must not be followed.
TEST_F(LimitsTest, ARedirectToPlainHttpIsRefused) {
    httplib::Server plain;
    plain.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        res.set_content(ReadFile(site / req.path.substr(1)), "application/octet-stream");
    });
    const int port = plain.bind_to_any_port("127.0.0.1");
    std::thread serving([&plain] { plain.listen_after_bind(); });
    PublishMain(3000);
    server->SetFault(MainPath(), HttpsFault::Redirect("http://127.0.0.1:" + std::to_string(port) + "/" + MainPath()));

    ASSERT_TRUE(RunUpdate());
    plain.stop();
    serving.join();
    EXPECT_TRUE(log.Contains("redirect from HTTPS to plain HTTP refused")) << testing::PrintToString(log.Errors());
    EXPECT_TRUE(Untouched());
    EXPECT_TRUE(Updater::success());
}

}  // namespace
}  // namespace updater_test
