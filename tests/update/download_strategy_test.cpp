// Background categories against a content server on loopback: a category run
// while frames go on, pauses off Wi-Fi, stop and restart, corrupt and stalled
// packages, the hand-over of a second start, resumed partial files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/coroutine_helper.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/net/http_client.h"
#include "engine/services.h"
#include "manifest/xmanifest.h"
#include "support/https_server.h"
#include "support/test_env.h"
#include "update/download_strategy.h"
#include "update/updater.h"
#include "util/ghelper.h"
#include "util/sha256.h"
#include "util/zip_archive.h"

namespace {

namespace fs = std::filesystem;
using M = XManifest;
using testing_support::HttpsFault;
using testing_support::HttpsServer;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempDir;

// A frame advances the game by only 1.67 ms, so several hundred frames of waiting add up to little
// game time.
constexpr float kFrame = 1.0f / 600.0f;

// The same CRC serves as the manifest's checksum and as the last part of the file's name on the
// server.
uint32_t Crc(const std::string& s) {
    return GHelper::CrcHash(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}

// Repeatable text that differs by seed, cut to the exact size: Content("a", 10) joins "a0;",
// "a7919;" and "a15838;" and keeps "a0;a7919;a". Different seeds therefore give packages with
// different checksums.
std::string Content(const std::string& seed, size_t size) {
    std::string s;
    for (size_t i = 0; s.size() < size; ++i) s += seed + std::to_string(i * 7919) + ";";
    s.resize(size);
    return s;
}

// One call of the download callback. Progress runs from 0 to 1 during a run; the two values that
// end a run are negative codes, not fractions.
struct Report {
    float progress;
    uint32_t total;
};

// A real HTTPS server on loopback serves the folder `site`, and `data` plays the device's storage.
// Publish puts a package into `site`, the manifest and `contents`; Start begins a run whose
// callbacks land in `reports`; StepUntil drives frames until the state a test waits for. Nothing
// is downloaded unless frames run.
class DownloadStrategyTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Application::SetPersistentDataPath(data.str());
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        server = std::make_unique<HttpsServer>(site.path());
        // The client has to accept the test server's certificate; without this CA file the
        // transfers would fail in the handshake.
        ASSERT_TRUE(engine::net::HttpClient::SetExtraCaFile(server->caFile()));
        GameConfig::VersionInfo version(GameVersion::code);
        // The run takes the root of its addresses from this record, so the server must exist
        // before the record is filled.
        version.ResRoot = server->Url("res/");
        Updater::_newVersion() = version;
    }

    void TearDown() override {
        // The run and its coroutines end before the server goes away, since the callback captures
        // this fixture and a transfer may still be open.
        DownloadStrategy::StopDownload();
        CoroutineHelper::Destroy();
        engine::Engine::Reset();
        server.reset();
        engine::net::HttpClient::Reset();
        engine::Application::SetPersistentDataPath("");
        engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    }

    // Adding 100 keeps the names equally long, so their alphabetical order is also their numeric
    // order: pack100, pack101 and so on.
    static std::string PackName(int i) { return "pack" + std::to_string(100 + i); }
    // A pack is served as res/android/bundle/<name>.<checksum>, with the checksum in decimal. The
    // platform part matches the Android setting in SetUp. Since the checksum is part of the path,
    // changed content also gets a new address.
    std::string ServerPath(const M::Entry& e) const {
        return "res/android/" + std::string(e.Type() == M::EntryType::Pack ? "bundle/" : "") + e.name + "." +
               std::to_string(e.checksum);
    }

    // A pack of the category on the server and in the manifest (not on the device).
    std::shared_ptr<M::Pack> Publish(const std::string& name, const std::string& content,
                                     M::PackageType category = M::PackageType::Package1) {
        auto p = std::make_shared<M::Pack>();
        p->name = name;
        p->checksum = Crc(content);
        p->size = static_cast<uint32_t>(content.size());
        p->location = M::Location::Data;
        p->packageType = category;
        site.Write(ServerPath(*p), content);
        // This copy is what Verified later compares the installed file with.
        contents[name] = content;
        // Add changes only the manifest in memory; a test that needs it on disk calls Save itself.
        M::Instance().Add(p);
        return p;
    }
    void PublishCategory(int count, size_t size = 24 * 1024) {
        // Each package is 97 bytes larger than the one before: with the default size, pack 2 has
        // 24576 + 194 = 24770 bytes.
        for (int i = 0; i < count; ++i) Publish(PackName(i), Content(PackName(i), size + i * 97));
        ASSERT_TRUE(M::Instance().Save("", true));
    }

    void Start(int32_t strategy = 1) {
        DownloadStrategy::StartDownload(strategy, [this](float p, uint32_t total) {
            // The report is stored before onReport runs, because a handler may call Start again,
            // and the reports of that nested start must come after the one that caused it.
            reports.push_back({p, total});
            if (onReport) onReport(p);
        });
    }

    // Looks at the last report only. A new start appends a report of its own and makes this false
    // again, so tests that restart from a callback also check their flag and IsDownloading.
    bool Ended() const {
        return !reports.empty() && (reports.back().progress == DownloadStrategy::kProgressDone ||
                                    reports.back().progress == DownloadStrategy::kProgressFailed);
    }
    // Frames until the condition holds, paced so loopback answers arrive; false after a generous limit.
    bool StepUntil(const std::function<bool()>& condition, std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The condition is tested before each frame, so one that already holds costs no frame. The
        // limit is wall time, independent of the game time a frame advances.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frame();
        }
        return true;
    }
    void Frame() {
        engine::Engine::Step(frameSeconds);
        ++gameFrames;
        std::this_thread::sleep_for(frameWait);
    }
    // Game time and wall time per frame; the stall test keeps them alike.
    float frameSeconds = kFrame;
    // By default a frame is 1.67 ms of game time but waits only 0.2 ms, so the game clock can run
    // up to about eight times faster than the wall clock.
    std::chrono::microseconds frameWait{200};

    // An installed entry has its type set to None, so this count falls by one for each package
    // completed.
    int CategoryLeft(M::PackageType category = M::PackageType::Package1) const {
        int n = 0;
        for (const auto& p : M::Instance().GetPacks()) n += p->packageType == category;
        return n;
    }
    // Counts package transfers by their path, each retry and each continued partial file included.
    int Requests() const {
        int n = 0;
        for (const auto& r : server->Requests()) n += r.path.find("/bundle/") != std::string::npos;
        return n;
    }
    fs::path Bundle(const std::string& name) const { return data / ("bundle/" + name); }
    bool Verified(const std::string& name) const {
        // Compares the whole content, not just the size. The name must have been published, or
        // at() throws once the file exists.
        return fs::exists(Bundle(name)) && ReadFile(Bundle(name)) == contents.at(name);
    }

    TempDir data;
    TempDir site;
    std::unique_ptr<HttpsServer> server;
    std::map<std::string, std::string> contents;
    std::vector<Report> reports;
    std::function<void(float)> onReport;
    int gameFrames = 0;
    engine::Services services_;  // no gateway record
};

TEST_F(DownloadStrategyTest, CategoryOfFiftyWhileTheGameRunsPausedOffWifiStoppedAndRestarted) {
    PublishCategory(50);
    const uint32_t total = DownloadStrategy::TotalBytes(1);
    // The game goes on meanwhile: a frame task of its own counts frames.
    int gameTicks = 0;
    // The counter is passed as a parameter, not captured: captures live in the lambda object,
    // which is gone after this statement, while parameters are kept in the coroutine's own frame.
    engine::Coroutine game = CoroutineHelper::Run([](int& ticks) -> engine::Task<> {
        for (;;) {
            ++ticks;
            co_await engine::NextFrame{};
        }
    }(gameTicks));

    // After every verified package the saved manifest parses and shows it in the base content.
    int manifestChecks = 0;
    onReport = [&](float p) {
        // Skips the opening report of 0 and the negative final codes, neither of which follows a
        // newly installed package.
        if (p <= 0) return;
        auto info = M::XManifestInfo::Parse(ReadFile(data / "manifest"));
        ASSERT_TRUE(info.has_value()) << "manifest after a package does not parse";
        int promoted = 0;
        for (const auto& pack : info->packs) promoted += pack->packageType == M::PackageType::None;
        // The left side comes from the file on disk and the right side from memory. They agree
        // only if the manifest is saved before the report goes out, so a process that ends at this
        // point loses no finished package.
        EXPECT_EQ(promoted, 50 - CategoryLeft());
        ++manifestChecks;
    };

    Start();
    // The opening report comes from inside Start, before a frame has run.
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(0.0f, reports[0].progress);
    EXPECT_EQ(total, reports[0].total);

    // Twelve packages in, the device leaves Wi-Fi: at most the package in flight completes.
    ASSERT_TRUE(StepUntil([&] { return CategoryLeft() <= 38; }));
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_FALSE(DownloadStrategy::IsInWifiOrForceDownload());
    // These frames give the package in flight time to complete. The counts are taken only
    // afterwards, and must then hold for 600 frames more.
    for (int i = 0; i < 300; ++i) Frame();
    const int pausedAt = Requests();
    const int leftWhilePaused = CategoryLeft();
    for (int i = 0; i < 600; ++i) Frame();
    EXPECT_EQ(pausedAt, Requests()) << "no package starts on a mobile network";
    EXPECT_EQ(leftWhilePaused, CategoryLeft());
    // A paused run still counts as downloading; it waits for Wi-Fi instead of ending.
    EXPECT_TRUE(DownloadStrategy::IsDownloading());

    // Back on Wi-Fi it goes on; stopped halfway, without a final report.
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    ASSERT_TRUE(StepUntil([&] { return CategoryLeft() <= 25; }));
    DownloadStrategy::StopDownload();
    const size_t reportsAtStop = reports.size();
    for (int i = 0; i < 300; ++i) Frame();
    EXPECT_EQ(reportsAtStop, reports.size()) << "a stopped run reports nothing more";
    EXPECT_FALSE(DownloadStrategy::IsDownloading());
    const int leftAtStop = CategoryLeft();

    // A fresh process would read the saved manifest: the restart fetches only what is missing.
    M::Instance().Reset();
    M::Instance().Initialize();
    ASSERT_EQ(leftAtStop, CategoryLeft());
    std::map<std::string, int> before;
    for (const auto& r : server->Requests()) ++before[r.path];
    // Cleared so that the checks on growing progress at the end see a single run.
    reports.clear();
    Start();
    ASSERT_TRUE(StepUntil([&] { return Ended(); }));
    EXPECT_EQ(DownloadStrategy::kProgressDone, reports.back().progress);
    EXPECT_EQ(0, CategoryLeft());
    std::map<std::string, int> after;
    for (const auto& r : server->Requests()) ++after[r.path];
    for (const auto& [path, count] : after) {
        const bool fetchedBefore = before.count(path) > 0;
        // Only the package in flight at the stop may be asked for again (continuing its partial file).
        if (fetchedBefore) {
            EXPECT_LE(count - before[path], 1) << path;
        }
    }
    int refetched = 0;
    for (const auto& [path, count] : before) refetched += after[path] > count;
    EXPECT_LE(refetched, 1);
    // Each package left at the stop is either new to the server's log or the one that was in
    // flight. With 25 left and one asked for again, 24 new paths appear; if nothing was in flight,
    // all 25 are new.
    EXPECT_EQ(leftAtStop - refetched, static_cast<int>(after.size() - before.size())) << "new packages fetched once";

    for (int i = 0; i < 50; ++i) EXPECT_TRUE(Verified(PackName(i))) << PackName(i);
    for (const auto& entry : fs::recursive_directory_iterator(data / "bundle"))
        EXPECT_NE(".temp", entry.path().extension()) << entry.path();
    EXPECT_GE(manifestChecks, 50);
    EXPECT_GT(gameTicks, 100) << "the game's own frame task ran throughout";
    // Progress only grows within a run and never passes 1.
    for (size_t i = 1; i + 1 < reports.size(); ++i) {
        EXPECT_GE(reports[i].progress, reports[i - 1].progress);
        EXPECT_LE(reports[i].progress, 1.0f);
    }
    // The task never ends by itself and writes to a local of this test, so it has to stop before
    // the test returns.
    CoroutineHelper::StopCoroutine(game);
}

TEST_F(DownloadStrategyTest, CorruptPackageIsDeletedReportedWithMinusOneAndStaysInItsCategory) {
    PublishCategory(5);
    // The corrupt package sits in the middle, so the checks on packages 3 and 4 show that a wrong
    // checksum does not end the run; the failure is reported only at its end.
    const std::string bad = PackName(2);
    server->SetFault("res/android/bundle/" + bad + "." + std::to_string(Crc(contents[bad])), HttpsFault::WrongBytes());
    LogCapture log;
    Start();
    ASSERT_TRUE(StepUntil([&] { return Ended(); })) << testing::PrintToString(log.All());
    EXPECT_EQ(DownloadStrategy::kProgressFailed, reports.back().progress);
    EXPECT_FALSE(fs::exists(Bundle(bad)));
    EXPECT_FALSE(fs::exists(Bundle(bad + ".temp")));
    EXPECT_TRUE(log.Contains("DownloadNextStrategy: " + bad + " downloaded checksum mismatch. local("));
    EXPECT_TRUE(log.Contains(" remote(" + std::to_string(Crc(contents[bad])) + ")"));
    EXPECT_EQ(1, CategoryLeft());
    EXPECT_EQ(M::PackageType::Package1, M::Instance().GetPack(bad)->packageType);
    for (int i : {0, 1, 3, 4}) EXPECT_TRUE(Verified(PackName(i)));

    // The next run fetches only the corrupt one, which the server now sends right.
    server->ClearFaults();
    const int requests = Requests();
    reports.clear();
    Start();
    ASSERT_TRUE(StepUntil([&] { return Ended(); }));
    EXPECT_EQ(DownloadStrategy::kProgressDone, reports.back().progress);
    // One more request: the four installed packages have left the category and are not asked for
    // again.
    EXPECT_EQ(requests + 1, Requests());
    EXPECT_TRUE(Verified(bad));
}

// The game may have an older copy of a bundle open: a failed transfer must not touch it.
TEST_F(DownloadStrategyTest, CutTransferLeavesTheInstalledFileAndResumesNextRun) {
    auto pack = Publish("big", Content("big", 600 * 1024));
    ASSERT_TRUE(M::Instance().Save("", true));
    data.Write("bundle/big", "the copy the game has open");
    const std::string path = ServerPath(*pack);
    // The cut happens once, after 200 of 600 KB, so the second run meets a healthy server.
    server->SetFault(path, HttpsFault::DropAfter(200 * 1024).Times(1));
    LogCapture log;
    Start();
    ASSERT_TRUE(StepUntil([&] { return Ended(); })) << testing::PrintToString(log.All());
    EXPECT_EQ(DownloadStrategy::kProgressFailed, reports.back().progress);
    EXPECT_TRUE(log.Contains("DownloadNextStrategy: big download failed , reason"));
    EXPECT_EQ("the copy the game has open", ReadFile(Bundle("big")));
    // The bytes received so far wait in the .temp file beside the installed copy; the next run
    // starts from them.
    ASSERT_TRUE(fs::exists(Bundle("big.temp")));

    reports.clear();
    Start();
    ASSERT_TRUE(StepUntil([&] { return Ended(); }));
    EXPECT_EQ(DownloadStrategy::kProgressDone, reports.back().progress);
    EXPECT_TRUE(Verified("big"));
    const auto requests = server->Requests();
    // Two requests over two runs: the cut transfer is not retried within the first one.
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("", requests[0].range);
    EXPECT_THAT(requests[1].range, testing::StartsWith("bytes=")) << "the partial file is continued";
    EXPECT_FALSE(fs::exists(Bundle("big.temp")));
}

TEST_F(DownloadStrategyTest, StalePartialFileIsFetchedWholeOnce) {
    auto pack = Publish("p", Content("new", 100 * 1024));
    ASSERT_TRUE(M::Instance().Save("", true));
    // These 40 x 1024 = 40960 bytes belong to other content, so continuing them cannot give the
    // published checksum. The run first asks for the rest from byte 40960, then once for the whole
    // file without a range, and still ends as done.
    data.Write("bundle/p.temp", Content("old version", 40 * 1024));
    Start();
    ASSERT_TRUE(StepUntil([&] { return Ended(); }));
    EXPECT_EQ(DownloadStrategy::kProgressDone, reports.back().progress);
    EXPECT_TRUE(Verified("p"));
    const auto requests = server->Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("bytes=40960-", requests[0].range);
    EXPECT_EQ("", requests[1].range);
}

TEST_F(DownloadStrategyTest, SecondStartHandsItsCallbackToTheRunningRun) {
    PublishCategory(6, 64 * 1024);
    std::vector<float> first;
    DownloadStrategy::StartDownload(1, [&](float p, uint32_t) { first.push_back(p); });
    ASSERT_TRUE(StepUntil([&] { return CategoryLeft() <= 4; }));
    // Two of the six packages are in by now, so the first callback has been heard, and its count
    // must not grow after the hand-over.
    const size_t firstCount = first.size();
    Start(1);
    Start(2);  // another category while running: still nothing new starts
    ASSERT_TRUE(StepUntil([&] { return Ended(); }));
    EXPECT_EQ(firstCount, first.size()) << "the first callback hears nothing after the hand-over";
    EXPECT_EQ(DownloadStrategy::kProgressDone, reports.back().progress);
    // The map returned by the lambda lives as long as the loop, and counts how often each path was
    // requested.
    for (const auto& [path, count] : [&] {
             std::map<std::string, int> m;
             for (const auto& r : server->Requests()) ++m[r.path];
             return m;
         }())
        EXPECT_EQ(1, count) << path << " fetched by two runs";
}

TEST_F(DownloadStrategyTest, StalledTransferEndsTheRunWithMinusOne) {
    PublishCategory(3, 200 * 1024);
    // The server sends 1000 bytes of the second package and then goes quiet with the connection
    // still open, so only the timeout can end the transfer.
    server->SetFault("res/android/bundle/" + PackName(1) + "." + std::to_string(Crc(contents[PackName(1)])),
                     HttpsFault::StallAfter(1000));
    // Frames paced like the game's, so a slow handshake is not taken for a stall.
    frameSeconds = 0.01f;
    frameWait = std::chrono::milliseconds(10);
    // One second is 100 frames of 0.01 s and, with the 10 ms wait, at least one second of wall
    // time as well.
    DownloadStrategy::DownloadTimeout() = 1.0f;
    LogCapture log;
    Start();
    ASSERT_TRUE(StepUntil([&] { return Ended(); })) << testing::PrintToString(log.All());
    server->ReleaseStalls();
    EXPECT_EQ(DownloadStrategy::kProgressFailed, reports.back().progress);
    EXPECT_TRUE(log.Contains("DownloadNextStrategy: " + PackName(1) + " download freezed."));
    EXPECT_TRUE(Verified(PackName(0)));
    EXPECT_FALSE(fs::exists(Bundle(PackName(2)))) << "the entries after a stall are not tried";
    // The first package and the stalled one. A stall ends the run at once, unlike a wrong
    // checksum, after which the remaining entries are still fetched.
    EXPECT_EQ(2, Requests());
    EXPECT_FALSE(DownloadStrategy::IsDownloading());
}

TEST_F(DownloadStrategyTest, SizesEmptyCategoriesScenesAndStrategiesOutOfRange) {
    Publish("a", Content("a", 1000), M::PackageType::Package2);
    Publish("b", Content("b", 3000), M::PackageType::Package2);
    auto scene = std::make_shared<M::Scene>();
    scene->name = "Arena";
    scene->bundle = "a";
    scene->size = 500;
    scene->packageType = M::PackageType::Package3;
    M::Instance().Add(scene);
    // Only the two packs of the category count: 1000 + 3000.
    EXPECT_EQ(4000u, DownloadStrategy::TotalBytes(2));
    EXPECT_EQ(0u, DownloadStrategy::TotalBytes(3)) << "scenes are not counted";

    Start(1);  // nothing in it
    // An empty category is finished inside Start, with one report and no frame.
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(DownloadStrategy::kProgressDone, reports[0].progress);
    EXPECT_EQ(0u, reports[0].total);

    reports.clear();
    // A strategy out of range is ignored without a report, so a caller that waits for a final code
    // would not get one.
    Start(4);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(DownloadStrategy::IsDownloading());

    // A category of only a scene: promoted and saved without a transfer.
    Start(3);
    ASSERT_TRUE(StepUntil([&] { return Ended(); }));
    EXPECT_EQ(DownloadStrategy::kProgressDone, reports.back().progress);
    // The run's own total does include the scene, although TotalBytes(3) gave 0 above; the two
    // sums differ for categories with scenes.
    EXPECT_EQ(500u, reports.back().total);
    EXPECT_EQ(M::PackageType::None, M::Instance().GetScene("Arena")->packageType);
    // The scene's bundle "a" belongs to another category and is not fetched along with it.
    EXPECT_EQ(0, Requests());
    auto saved = M::XManifestInfo::Parse(ReadFile(data / "manifest"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(M::PackageType::None, saved->scenes.at(0)->packageType);
    EXPECT_NE(std::string::npos, ReadFile(data / "manifest").find("\n")) << "saved in the pretty form";
}

TEST_F(DownloadStrategyTest, ForcedDownloadGoesOnOverAMobileNetwork) {
    PublishCategory(2);
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    Start();
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_EQ(0, Requests());
    // The flag is set while the run is already waiting and the network is still mobile, which
    // shows that the waiting run looks at it again and needs no new start.
    DownloadStrategy::SetIsInWifiOrForceDownload(true);
    ASSERT_TRUE(StepUntil([&] { return Ended(); }));
    EXPECT_EQ(DownloadStrategy::kProgressDone, reports.back().progress);
    EXPECT_EQ(0, CategoryLeft());
}

TEST_F(DownloadStrategyTest, NoVersionRecordFailsTheRunWithOneLine) {
    PublishCategory(1);
    Updater::_newVersion().reset();
    LogCapture log;
    Start();
    ASSERT_TRUE(StepUntil([&] { return Ended(); })) << testing::PrintToString(log.All());
    EXPECT_EQ(DownloadStrategy::kProgressFailed, reports.back().progress);
    // The failure is logged once, and without a root for its addresses the run sends no request.
    EXPECT_EQ(1u, log.Errors().size());
    EXPECT_EQ(0, Requests());
}

}  // namespace

namespace {

// Scripts chain categories: a start from the final report begins the next run.
TEST_F(DownloadStrategyTest, StartFromTheFinalReportBeginsTheNextRun) {
    Publish("one", Content("one", 5000), M::PackageType::Package1);
    Publish("two", Content("two", 7000), M::PackageType::Package2);
    ASSERT_TRUE(M::Instance().Save("", true));
    bool chained = false;
    onReport = [&](float p) {
        // The flag keeps the second run's own final report, which reaches this handler too, from
        // starting a third run.
        if (p == DownloadStrategy::kProgressDone && !chained) {
            chained = true;
            // The finished run must no longer count as running when it reports; otherwise this
            // start would only hand over its callback and category 2 would not be fetched.
            Start(2);
        }
    };
    Start(1);
    ASSERT_TRUE(StepUntil([&] { return chained && Ended() && !DownloadStrategy::IsDownloading(); }));
    EXPECT_EQ(DownloadStrategy::kProgressDone, reports.back().progress);
    // The total of 7000 identifies the last report as that of category 2.
    EXPECT_EQ(7000u, reports.back().total);
    EXPECT_TRUE(Verified("one"));
    EXPECT_TRUE(Verified("two"));
}

}  // namespace

namespace {

// A Zip-served package is verified and installed by the file it holds.
TEST_F(DownloadStrategyTest, ZipServedPackageInstallsItsContent) {
    const std::string content = Content("zipped", 80 * 1024);
    auto archive = ZipSingleEntry("z", std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(content.data()),
                                                                content.size()));
    ASSERT_TRUE(archive);
    auto p = std::make_shared<M::Pack>();
    p->name = "z";
    // The checksum is that of the unpacked content while the size is that of the archive: the size
    // counts what is transferred, the checksum what is installed. Publish takes both from the same
    // bytes, so the entry is built by hand here.
    p->checksum = Crc(content);
    p->size = static_cast<uint32_t>(archive->size());
    p->location = M::Location::Data;
    p->packageType = M::PackageType::Package1;
    p->compressionType = M::CompressionType::Zip;
    site.Write(ServerPath(*p), std::string(archive->begin(), archive->end()));
    M::Instance().Add(p);
    contents["z"] = content;
    Start();
    ASSERT_TRUE(StepUntil([&] { return Ended(); }));
    EXPECT_EQ(DownloadStrategy::kProgressDone, reports.back().progress);
    EXPECT_TRUE(Verified("z"));
    EXPECT_FALSE(fs::exists(Bundle("z.temp")));
    // Neither the downloaded archive nor the unpacking step may leave its working file next to the
    // installed one.
    EXPECT_FALSE(fs::exists(Bundle("z.unpacked")));
}

}  // namespace

namespace {

// A script that stops the run from its callback and starts the category again
// gets one run: the stopped one neither reports nor fetches any more.
TEST_F(DownloadStrategyTest, StopAndStartFromTheCallbackLeavesOneRun) {
    PublishCategory(4);
    bool restarted = false;
    onReport = [&](float p) {
        // Acts on a report from the middle of a run, not on the opening 0 or a final code, and
        // only once, since the new run's reports pass through here too.
        if (p > 0 && p < 1 && !restarted) {
            restarted = true;
            DownloadStrategy::StopDownload();
            // This start is made from inside the stopped run's callback. Control then returns to
            // that old run, which has to notice that it was stopped although a new run is already
            // active.
            Start();
        }
    };
    Start();
    ASSERT_TRUE(StepUntil([&] { return restarted && Ended() && !DownloadStrategy::IsDownloading(); }));
    EXPECT_EQ(DownloadStrategy::kProgressDone, reports.back().progress);
    int ends = 0;
    // Both final codes are negative, so this counts endings; a second one would have come from the
    // stopped run.
    for (const auto& r : reports) ends += r.progress < 0;
    EXPECT_EQ(1, ends);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Verified(PackName(i)));
    // Only the package in flight at the restart is asked for twice.
    std::map<std::string, int> fetched;
    for (const auto& r : server->Requests()) ++fetched[r.path];
    int twice = 0;
    for (const auto& [path, count] : fetched) {
        EXPECT_LE(count, 2) << path;
        twice += count == 2;
    }
    EXPECT_LE(twice, 1);
}

}  // namespace

namespace {

// A signed manifest's digest is checked for background packages too: a file
// whose CRC-32 fits but whose SHA-256 does not is deleted and stays pending.
TEST_F(DownloadStrategyTest, PackageWithTheRightCrcButAnotherDigestIsRefused) {
    PublishCategory(3);
    const std::string forged = PackName(1);
    // The digest has the length of a SHA-256 in hex but does not match the content. The checksum
    // is left alone, so the package passes the CRC check and fails only on the digest.
    M::Instance().GetPack(forged)->sha256 = std::string(64, '0');
    // The other two carry their true digests, which shows that the check lets matching packages
    // through.
    for (int i : {0, 2}) M::Instance().GetPack(PackName(i))->sha256 = sha256::Hex(contents[PackName(i)]);
    // PublishCategory saved the manifest before the digests were set, so it is saved again.
    ASSERT_TRUE(M::Instance().Save("", true));
    LogCapture log;
    Start();
    ASSERT_TRUE(StepUntil([&] { return Ended(); })) << testing::PrintToString(log.All());
    EXPECT_EQ(DownloadStrategy::kProgressFailed, reports.back().progress);
    EXPECT_TRUE(log.Contains("DownloadNextStrategy: " + forged + " sha256 error"));
    EXPECT_FALSE(fs::exists(Bundle(forged)));
    // No partial file stays behind, so a later run would fetch the package from its beginning.
    EXPECT_FALSE(fs::exists(Bundle(forged + ".temp")));
    EXPECT_EQ(M::PackageType::Package1, M::Instance().GetPack(forged)->packageType);
    for (int i : {0, 2}) EXPECT_TRUE(Verified(PackName(i)));
}

}  // namespace
