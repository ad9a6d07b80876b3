// The resource update end to end: salvo-pack builds the installed package
// (1.0.1009) and content releases, salvo-serve answers the gateway and serves
// them over HTTPS with a local CA, and the real `salvo run` boots against it.
#include "e2e/e2e_world.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace e2e {
namespace {

class ServeUpdateTest : public World {
protected:
    void SetUp() override {
        installed_ = Pack("1.0.1009");
        release_ = Pack("1.0.1010", ContentChanges("1010"));
    }
    fs::path Package() const { return installed_ / "package"; }
    std::string ReleaseSpec() const { return "r1010=" + (release_ / "release").string(); }

    fs::path installed_, release_;
};

TEST_F(ServeUpdateTest, FreshInstallUpdatesThenFindsNothingThenTakesTheNextRelease) {
    fs::path next = Pack("1.0.1011", ContentChanges("1011"));
    Serve({ReleaseSpec(), "r1011=" + (next / "release").string()});

    RunResult first = Run(Package());
    EXPECT_EQ(first.status, 0) << first.log;
    EXPECT_TRUE(first.Has("UpdateResource: all update done total:4 ver:1.0.1010")) << first.log;
    EXPECT_EQ(first.GameVersion(), "1.0.1010");
    EXPECT_TRUE(first.Has("hello from demo.greeting 1010")) << first.log;
    // The demo's map tour loads the battle scene from its bundle, so the map check looks for every cover.
    EXPECT_TRUE(first.Has("[main] map Battle01: 3 rooms, 5 of 5 covers in the scene, 0 problems")) << first.log;

    Admin("POST", "/admin/requests/clear");
    RunResult again = Run(Package());
    EXPECT_TRUE(again.Has("VesrionCompare: cur(100.1010) new(100.1010)")) << again.log;
    EXPECT_EQ(again.GameVersion(), "1.0.1010");
    EXPECT_EQ(RequestCount("/res/"), 0);  // nothing fetched beyond the gateway

    EXPECT_NE(Admin("POST", "/admin/release?name=r1011").find("current r1011"), std::string::npos);
    RunResult update = Run(Package());
    EXPECT_TRUE(update.Has("all update done total:4 ver:1.0.1011")) << update.log;
    EXPECT_EQ(update.GameVersion(), "1.0.1011");
    EXPECT_TRUE(update.Has("hello from demo.greeting 1011")) << update.log;
}

// A fault on the content server and what the boot makes of it.
struct FaultCase {
    const char* name;
    const char* rule;
    const char* logged;        // a line fragment the run must log ('|' between alternatives)
    const char* version;       // the version the scripts start with
    int minRequestsOfPath;     // requests of `path` at least (retries)
    const char* path;
};

TEST_F(ServeUpdateTest, FaultsAreRetriedOrAbandonedAndTheBootGoesOn) {
    const FaultCase cases[] = {
        {"404 retried, then abandoned", "*/files/*:status=404", "download failed", "1.0.1009", 3, "/files/"},
        // Two spoiled answers: a plain file fails its CRC, a ZIP-served one fails to unpack. The
        // downloads run in parallel, so the two may also be one file's answer and its retry.
        {"bad CRC once, then good", "*/files/*:wrong-bytes,times=2", "checksum error|unzip error", "1.0.1010", 4,
         "/files/"},
        {"truncated body once", "*/bundle/*:drop=40,times=1", "download failed", "1.0.1010", 2, "/bundle/"},
        {"manifest checksum mismatch", "*/manifest.*:wrong-bytes", "decode remote fat failed", "1.0.1009", 1,
         "/manifest."},
        {"gateway error", "/api/ver/get2:status=500", "Updater.CheckUpdate failed", "1.0.1009", 1, "/api/ver/get2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Data());
        Serve({ReleaseSpec()}, {"--fault", c.rule});
        RunResult run = Run(Package());
        EXPECT_EQ(run.status, 0) << run.log;
        bool logged = false;
        for (std::string_view rest = c.logged; !logged && !rest.empty();) {
            const size_t bar = std::min(rest.find('|'), rest.size());
            logged = run.Has(std::string(rest.substr(0, bar)));
            rest.remove_prefix(std::min(bar + 1, rest.size()));
        }
        EXPECT_TRUE(logged) << run.log;
        EXPECT_EQ(run.GameVersion(), c.version) << run.log;
        EXPECT_GE(RequestCount(c.path), c.minRequestsOfPath);
        serve_.reset();
    }
}

TEST_F(ServeUpdateTest, APartialTempIsResumedWithARangeAndRestartedWhenTheServerIgnoresIt) {
    // A loose file the update downloads: one the installed build does not have.
    fs::path releaseFiles = release_ / "release/android/files";
    ASSERT_TRUE(fs::exists(releaseFiles));
    fs::path served;
    for (const auto& e : fs::directory_iterator(releaseFiles))
        if (!fs::exists(installed_ / "release/android/files" / e.path().filename())) served = e.path();
    ASSERT_FALSE(served.empty());
    std::string name = served.filename().string();
    std::string base = name.substr(0, name.rfind('.'));  // the entry name without ".<crc>"
    std::string bytes = ReadFile(served);

    for (bool ignoreRange : {false, true}) {
        SCOPED_TRACE(ignoreRange ? "server ignores Range" : "server honours Range");
        fs::remove_all(Data());
        fs::path temp = Data() / "update_staging/files" / (base + ".temp");
        fs::create_directories(temp.parent_path());
        std::ofstream(temp, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        std::vector<std::string> extra;
        if (ignoreRange) extra = {"--fault", "*/files/" + base + ".*:ignore-range"};
        Serve({ReleaseSpec()}, extra);
        RunResult run = Run(Package());
        EXPECT_EQ(run.GameVersion(), "1.0.1010") << run.log;
        std::string requests = Admin("GET", "/admin/requests");
        EXPECT_NE(requests.find("\"range\":\"bytes=" + std::to_string(bytes.size() / 2) + "-\""), std::string::npos)
            << requests;
        EXPECT_NE(requests.find(ignoreRange ? "\"status\":200,\"bytes\":" + std::to_string(bytes.size())
                                            : std::string("\"status\":206")),
                  std::string::npos)
            << requests;
        serve_.reset();
    }
}

TEST_F(ServeUpdateTest, AServerCertificateThatDoesNotVerifyFailsTheUpdateNotTheBoot) {
    Serve({ReleaseSpec()});
    // Trust some other CA only.
    TempDir other;
    Child make({Bin("salvo-serve").string(), "--release", (release_ / "release").string(), "--port", "0",
                "--cert-dir", (other / "certs").string(), "--ca-out", (other / "ca.pem").string(), "--port-file",
                (other / "port").string()},
               other / "log");
    for (int i = 0; i < 400 && !fs::exists(other / "port"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    make.Kill(SIGTERM);
    RunResult run = Run(Package(), {}, (other / "ca.pem").string());
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Has("Updater.CheckUpdate failed")) << run.log;
    EXPECT_EQ(run.GameVersion(), "1.0.1009");
    EXPECT_EQ(RequestCount("/api/"), 0);  // the handshake failed before any request
}

TEST_F(ServeUpdateTest, AForcedOrOptionalAppUpgradeHoldsTheBootAtItsDialog) {
    fs::path upgrade = Pack("1.1.1");  // a newer main version
    for (bool forced : {true, false}) {
        SCOPED_TRACE(forced ? "forced" : "optional");
        fs::remove_all(Data());
        std::vector<std::string> extra{"--apk-url", "https://store.example/salvo.apk"};
        if (forced) extra.push_back("--force-upgrade");
        Serve({"up=" + (upgrade / "release").string()}, extra);
        RunResult run = Run(Package(), {}, "", 3);
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_TRUE(run.Has("VesrionCompare: cur(100.1009) new(101.1)")) << run.log;
        EXPECT_TRUE(run.Has("Updater.UpdateGame")) << run.log;
        // Nobody answers the dialog: a forced upgrade never lets the scripts
        // start, an optional one waits for the player's choice.
        EXPECT_TRUE(run.Has("[Updater] dialog")) << run.log;
        EXPECT_FALSE(run.Has("require 'main'")) << run.log;
        EXPECT_EQ(run.GameVersion(), "") << run.log;
        EXPECT_EQ(RequestCount("/res/"), 0);
        serve_.reset();
    }
}

// salvo-serve as an attacker on the client's limits: each attack ends the
// update with its one line, and the game boots on its installed content.
TEST_F(ServeUpdateTest, AttacksOnTheLimitsEndTheUpdateAndTheBootGoesOn) {
    struct Attack {
        const char* name;
        const char* rule;
        std::vector<std::string> settings;  // "key=value" for --set
        const char* logged;
    } attacks[] = {
        {"gateway's answer without end",
         "/api/ver/get2:endless",
         {},
         "Updater.CheckUpdate failed. answer longer than its limit of 65536 bytes"},
        {"manifest without end",
         "*/manifest.*:endless",
         {},
         "UpdaterResource: fetch FAT failed. answer longer than its limit of 67108864 bytes"},
        {"entry without end, cut at its declared size", "*/files/*:endless", {}, "answer longer than its limit of"},
        {"trickle: no 5 % step within the stall time",
         "*/bundle/*:trickle=300",
         {"update.stallSeconds=1"},
         "failed again; the update is abandoned and nothing is installed"},
        {"trickle: the update's total time",
         "*/bundle/*:trickle=300",
         {"update.totalSeconds=2", "update.minBytesPerSecond=1"},
         "UpdateResource: the update took more than 2 s; it is abandoned and nothing is installed"},
        {"redirect from https to plain http",
         "*/files/*:redirect-http",
         {},
         "redirect from HTTPS to plain HTTP refused"},
    };
    for (const Attack& a : attacks) {
        SCOPED_TRACE(a.name);
        fs::remove_all(Data());
        Serve({ReleaseSpec()}, {"--fault", a.rule, "--quiet"});
        std::vector<std::string> extra;
        for (const std::string& setting : a.settings) extra.insert(extra.end(), {"--set", setting});
        const auto started = std::chrono::steady_clock::now();
        RunResult run = Run(Package(), extra);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_TRUE(run.Has(a.logged)) << run.log;
        EXPECT_EQ(run.GameVersion(), "1.0.1009") << run.log;
        EXPECT_FALSE(run.Has("bad_alloc")) << run.log;
        serve_.reset();
    }
}

TEST_F(ServeUpdateTest, AStalledTransferIsCancelledAfterTenSecondsAndRetried) {
    Serve({ReleaseSpec()}, {"--fault", "*/bundle/*:stall=16,times=1"});
    RunResult run = Run(Package(), {}, "", 40);
    EXPECT_TRUE(run.Has("download failed")) << run.log;  // "download freezed" is a debug line
    EXPECT_EQ(run.GameVersion(), "1.0.1010") << run.log;
    EXPECT_GE(RequestCount("/bundle/"), 2);
}

// Fixed steps run as fast as the machine goes, but while the gateway's answer
// is out each one waits for its length of wall time: the 5 s of game time the
// gateway gets are 5 s in which a slow server can still answer.
TEST_F(ServeUpdateTest, FixedStepsGiveASlowGatewayItsTimeAndTheUpdateRuns) {
    Serve({ReleaseSpec()}, {"--fault", "/api/ver/get2:delay=1500"});
    RunResult run = Run(Package(), {"--fixed-dt", "0.05"});
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Has("UpdateResource: all update done total:4 ver:1.0.1010")) << run.log;
    EXPECT_EQ(run.GameVersion(), "1.0.1010") << run.log;
    EXPECT_TRUE(run.Has("[main] second boot done, quitting")) << run.log;
    EXPECT_FALSE(run.Has("no answer from the version gateway")) << run.log;
    EXPECT_FALSE(run.Has("frame stats")) << run.log;  // only when asked for
}

TEST_F(ServeUpdateTest, ASilentGatewayIsLoggedAndTheGameBootsOnItsLocalContent) {
    Serve({ReleaseSpec()}, {"--fault", "/api/ver/get2:delay=8000"});
    RunResult run = Run(Package(), {"--fixed-dt", "0.1"});
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Has("Updater.CheckUpdate: no answer from the version gateway in 5 s; the game boots on its "
                        "local content"))
        << run.log;
    EXPECT_EQ(run.GameVersion(), "1.0.1009") << run.log;
    EXPECT_EQ(RequestCount("/res/"), 0);
}

// "  <what>  frames N  median ..." of the --frame-stats report; -1 when absent, 0 for "no frames".
int FramesOf(const RunResult& run, const std::string& what) {
    const size_t at = run.log.find("  " + what + " ");
    if (at == std::string::npos) return -1;
    const std::string line = run.log.substr(at, run.log.find('\n', at) - at);
    if (line.find("no frames") != std::string::npos) return 0;
    const size_t n = line.find("frames ");
    return n == std::string::npos ? -1 : std::stoi(line.substr(n + 7));
}

TEST_F(ServeUpdateTest, FrameStatsSummariseTheWholeRunAndTheResourceUpdateAlone) {
    Serve({ReleaseSpec()});
    RunResult update = Run(Package(), {"--frame-stats"});
    EXPECT_EQ(update.status, 0) << update.log;
    EXPECT_TRUE(update.Has("all update done")) << update.log;
    ASSERT_TRUE(update.Has("frame stats (wall time of each frame's work; budget 16.667 ms):")) << update.log;
    const int whole = FramesOf(update, "whole run");
    const int ofUpdate = FramesOf(update, "resource update");
    EXPECT_GT(ofUpdate, 0) << update.log;
    EXPECT_GT(whole, ofUpdate) << update.log;  // the boots around the update count in the whole run only
    EXPECT_TRUE(update.Has("salvo run: quit after " + std::to_string(whole) + " frames")) << update.log;
    for (const char* field : {"median ", "p99 ", "max ", "over budget "})
        EXPECT_TRUE(update.Has(field)) << field;

    RunResult again = Run(Package(), {"--frame-stats", "--fixed-dt", "0.02"});
    EXPECT_TRUE(again.Has("VesrionCompare: cur(100.1010) new(100.1010)")) << again.log;
    EXPECT_GT(FramesOf(again, "whole run"), 0) << again.log;
    EXPECT_EQ(FramesOf(again, "resource update"), 0) << again.log;  // nothing to update
}

}  // namespace
}  // namespace e2e
