// Transfers of the resource update against a misbehaving content server:
// retries, stalls, bad content, resumed partial files and the manifest check.
#include "updater_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "update/install_journal.h"

namespace updater_test {
namespace {

class DownloadTest : public UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        InstallLocal("lua/main.lua", "old main");
        remote = M::XManifestInfo::Init();
        remote.files.push_back(PublishFile("lua/main.lua", Content("main", 60000)));
        remote.packs.push_back(PublishPack("ui", Content("ui", 30000)));
    }
    std::string MainPath() const { return ServerPath(*remote.files[0]); }
    std::string PartialPath() const {
        return "update_staging/lua/main.lua.temp";
    }
    bool Installed() const {
        return ReadFile(data / "lua/main.lua") == Content("main", 60000) &&
               RecordedVersion() == kMain * 10000 + kSub + 1;
    }
    bool Untouched() const {
        return ReadFile(data / "lua/main.lua") == "old main" && RecordedVersion() == GameVersion::code &&
               SavedChecksum("lua/main.lua") == Crc("old main") && !fs::exists(data / "bundle/ui");
    }
    M::XManifestInfo remote;
};

// A fault on the first attempt: the entry is retried and the update installs.
TEST_F(DownloadTest, OneBadAttemptIsRetried) {
    struct Case {
        const char* name;
        HttpsFault fault;
        const char* logged;
    } cases[] = {
        {"bad CRC", HttpsFault::WrongBytes().Times(1), "UpdateResource: lua/main.lua checksum error"},
        {"truncated body", HttpsFault::DropAfter(1000).Times(1), "UpdateResource: lua/main.lua download failed, reason : "},
        {"server error", HttpsFault::Status(503).Times(1), "UpdateResource: lua/main.lua download failed, reason : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        engine::Application::SetPersistentDataPath(folder.str());
        folder.Write("manifest", local.ToJson());
        folder.Write("lua/main.lua", "old main");
        XManifest::Instance().Reset();
        GameConfig::Reset();
        GameConfig::versionRequestUrl() = server->Url("api/ver/get2");
        PrefsHelper::SetInt("Version", GameVersion::code);
        log.Clear();
        server->SetFault(MainPath(), c.fault);
        PublishRelease(remote);
        const int before = server->RequestCount(MainPath());
        ASSERT_TRUE(RunUpdate());
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_EQ(server->RequestCount(MainPath()) - before, 2);
        EXPECT_TRUE(ReadFile(folder / "lua/main.lua") == Content("main", 60000));
        EXPECT_TRUE(ReadFile(folder / "bundle/ui") == Content("ui", 30000));
        server->ClearFaults();
    }
}

// The bytes of a failed attempt do not count again when the entry is retried.
TEST_F(DownloadTest, ProgressNeverPassesOneWhenAnEntryIsRetried) {
    for (const HttpsFault& fault : {HttpsFault::WrongBytes().Times(1), HttpsFault::DropAfter(30000).Times(1)}) {
        TempDir folder;
        engine::Application::SetPersistentDataPath(folder.str());
        folder.Write("manifest", local.ToJson());
        folder.Write("lua/main.lua", "old main");
        XManifest::Instance().Reset();
        GameConfig::Reset();
        GameConfig::versionRequestUrl() = server->Url("api/ver/get2");
        PrefsHelper::SetInt("Version", GameVersion::code);
        server->SetFault(MainPath(), fault);
        PublishRelease(remote);
        const int before = server->RequestCount(MainPath());
        ASSERT_TRUE(RunUpdate());
        EXPECT_EQ(server->RequestCount(MainPath()) - before, 2);  // retried
        EXPECT_TRUE(ReadFile(folder / "lua/main.lua") == Content("main", 60000));
        float highest = 0;
        for (const Report& r : stages)
            if (r.stage == Stage::DownloadRes) highest = std::max(highest, r.progress);
        EXPECT_FLOAT_EQ(highest, 1.0f);
        server->ClearFaults();
    }
    engine::Application::SetPersistentDataPath(data.str());
}

TEST_F(DownloadTest, EntryFailingThreeTimesAbandonsTheUpdate) {
    fs::remove(site / MainPath());  // 404
    PublishRelease(remote);
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(server->RequestCount(MainPath()), 3);
    EXPECT_EQ(log.Count("UpdateResource: lua/main.lua download failed"), 3);
    EXPECT_TRUE(Untouched());
    EXPECT_TRUE(Updater::success());
    // The entry that did verify stays staged for the next attempt.
    EXPECT_TRUE(ReadFile(data / "update_staging/bundle/ui") == Content("ui", 30000));
    EXPECT_TRUE(XLoader::hasInit());
}

TEST_F(DownloadTest, StalledTransferIsCancelledAfterTenSecondsOfGameTime) {
    server->SetFault(MainPath(), HttpsFault::StallAfter(2000).Times(1));
    PublishRelease(remote);
    engine::Coroutine task = CoroutineHelper::Run(Updater::DoUpdate(nullptr));
    float started = -1;
    float freezed = -1;
    for (int i = 0; i < 20000 && task.IsRunning(); ++i) {
        // Long frames while the first transfer hangs, short ones for the retry.
        Frame(started >= 0 && freezed < 0 ? 0.25f : kFrame);
        if (started < 0 && log.Contains("UpdateResource: lua/main.lua start download")) started = engine::Time::time();
        if (freezed < 0 && log.Contains("UpdateResource: lua/main.lua download freezed")) freezed = engine::Time::time();
    }
    EXPECT_FALSE(task.IsRunning());
    ASSERT_GE(started, 0);
    ASSERT_GE(freezed, 0);
    EXPECT_GE(freezed - started, Updater::kStallSeconds - 0.01f);  // not earlier: game time, not wall time
    EXPECT_TRUE(Installed());  // the retry went through
    server->ReleaseStalls();
}

// While entries hang, the others are already on their way: at most
// "update.parallelDownloads" at once.
class WindowTest : public DownloadTest {
protected:
    void Check(size_t window) {
        for (int i = 0; i < 3; ++i) remote.files.push_back(PublishFile("lua/extra" + std::to_string(i) + ".lua", "x"));
        AppSettings::Override("update.parallelDownloads", std::to_string(window));
        for (const auto& f : remote.files) server->SetFault(ServerPath(*f), HttpsFault::StallAfter(0).Times(1));
        for (const auto& p : remote.packs) server->SetFault(ServerPath(*p), HttpsFault::StallAfter(0).Times(1));
        PublishRelease(remote);
        engine::Coroutine task = CoroutineHelper::Run(Updater::DoUpdate(nullptr));
        const size_t expected = 2 + window;  // the gateway, the manifest, then the window's worth
        for (int i = 0; i < 2000 && server->Requests().size() < expected; ++i) Frame();
        for (int i = 0; i < 20; ++i) Frame();  // nothing more starts while they hang
        EXPECT_EQ(server->Requests().size(), expected);
        server->ReleaseStalls();  // the hanging answers end short and are retried
        server->ClearFaults();
        for (int i = 0; i < 20000 && task.IsRunning(); ++i) Frame();
        EXPECT_FALSE(task.IsRunning());
        EXPECT_TRUE(Installed());
        EXPECT_EQ(ReadFile(data / "lua/extra2.lua"), "x");
    }
};

TEST_F(WindowTest, OneAtATime) { Check(1); }
TEST_F(WindowTest, ThreeAtATime) { Check(3); }

TEST_F(DownloadTest, PartialFileIsResumedWithARange) {
    const std::string content = Content("main", 60000);
    data.Write(PartialPath(), content.substr(0, 25000));
    PublishRelease(remote);
    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(Installed());
    std::vector<std::string> ranges;
    for (const auto& r : server->Requests())
        if (r.path.find(MainPath()) != std::string::npos) ranges.push_back(r.range);
    EXPECT_EQ(ranges, std::vector<std::string>{"bytes=25000-"});
}

TEST_F(DownloadTest, ServerIgnoringTheRangeSendsTheWholeFile) {
    data.Write(PartialPath(), Content("main", 60000).substr(0, 25000));
    server->SetFault(MainPath(), HttpsFault::IgnoreRange());
    PublishRelease(remote);
    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(Installed());
    EXPECT_EQ(server->RequestCount(MainPath()), 1);
}

TEST_F(DownloadTest, VerifiedStagedFileIsNotDownloadedAgain) {
    data.Write("update_staging/lua/main.lua", Content("main", 60000));
    data.Write("update_staging/bundle/ui", "stale content");  // wrong CRC: fetched anew
    PublishRelease(remote);
    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(Installed());
    EXPECT_EQ(server->RequestCount(MainPath()), 0);
    EXPECT_EQ(server->RequestCount(ServerPath(*remote.packs[0])), 1);
    EXPECT_TRUE(log.Contains("UpdateResource: lua/main.lua already downloaded. size(60000)"));
    EXPECT_TRUE(log.Contains("UpdateResource: ui delete unfinished download."));
}

// Files too big to read back within a frame are read back on a worker: a
// verified staged copy is used, a stale one fetched anew, a partial one
// continued and checked whole, as small ones are.
TEST_F(DownloadTest, BigStagedAndPartialFilesAreCheckedAsSmallOnesAre) {
    const std::string kept = Content("kept", 3 << 20), resumed = Content("resumed", 3 << 20);
    remote.files.push_back(PublishFile("data/kept.bin", kept));
    remote.files.push_back(PublishFile("data/resumed.bin", resumed));
    data.Write("update_staging/data/kept.bin", kept);
    data.Write("update_staging/data/resumed.bin.temp", resumed.substr(0, 2 << 20));
    data.Write("update_staging/lua/main.lua", Content("stale", 2 << 20));
    PublishRelease(remote);
    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(Installed());
    EXPECT_TRUE(ReadFile(data / "data/kept.bin") == kept);
    EXPECT_TRUE(ReadFile(data / "data/resumed.bin") == resumed);
    EXPECT_EQ(server->RequestCount(ServerPath(*remote.files[1])), 0);
    EXPECT_EQ(server->RequestCount(ServerPath(*remote.files[2])), 1);
    EXPECT_EQ(server->RequestCount(MainPath()), 1);
    EXPECT_TRUE(log.Contains("UpdateResource: data/kept.bin already downloaded."));
    EXPECT_TRUE(log.Contains("UpdateResource: lua/main.lua delete unfinished download."));
}

// A zip entry is unpacked on a worker and its content checked there.
TEST_F(DownloadTest, BigZipEntryIsUnpackedAndChecked) {
    const std::string big = Content("zipped", 3 << 20);
    remote.files.push_back(PublishFile("data/zipped.bin", big, /*zip=*/true));
    PublishRelease(remote);
    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(Installed());
    EXPECT_TRUE(ReadFile(data / "data/zipped.bin") == big);
    EXPECT_TRUE(log.Contains("UpdateResource: zip data/zipped.bin download done. add to update list"));
}

TEST_F(DownloadTest, RemoteManifestMustMatchItsChecksum) {
    PublishRelease(remote);
    // The gateway names a checksum the manifest at that name does not have.
    const uint32_t claimed = Crc(remote.ToJson()) + 1;
    site.Write("res/android/manifest." + std::to_string(claimed), remote.ToJson());
    PublishGateway(kMain, kSub + 1, claimed);
    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(log.Contains("Updater.UpdateResource: decode remote fat failed."));
    EXPECT_TRUE(log.Contains("UpdaterResource: FAT parse failed."));
    EXPECT_TRUE(Untouched());
    EXPECT_TRUE(fs::exists(data / "manifest.tmp"));
    EXPECT_EQ(server->RequestCount(MainPath()), 0);
    EXPECT_TRUE(Updater::success());
}

// A content server that takes connections and never says a word: the kernel
// completes each connection from the listen queue, and nothing reads or answers.
class SilentServer {
public:
    SilentServer() {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (_fd < 0 || ::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(_fd, 16) != 0 || ::getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        _port = ntohs(address.sin_port);
    }
    ~SilentServer() {
        if (_fd >= 0) ::close(_fd);
    }
    bool running() const { return _port > 0; }
    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(_port) + "/" + path; }

private:
    int _fd = -1;
    int _port = 0;
};

// A remote manifest that never comes must not hold the boot: the fetch gives
// up after its stall limit or its total limit (game time), the update ends as
// a failed one with one error line, and the game boots on its local content.
TEST_F(DownloadTest, ManifestFetchThatNeverEndsIsAbandonedAndTheBootGoesOn) {
    SilentServer silent;
    ASSERT_TRUE(silent.running());
    const std::string manifestPath = "res/android/manifest." + std::to_string(Crc(remote.ToJson()));
    struct Case {
        const char* name;
        bool silentServer;    // else the loopback server, holding the manifest after 100 bytes
        const char* stall;    // "update.manifestStallSeconds", null = default
        const char* total;    // "update.manifestTimeoutSeconds", null = default
        float limit;          // game seconds from the request to giving up
        const char* logged;
    } cases[] = {
        {"connection never answered", true, nullptr, nullptr, Updater::kManifestStallSeconds,
         "UpdaterResource: fetch FAT failed. nothing received for 10 s"},
        {"answer stops after some bytes", false, nullptr, nullptr, Updater::kManifestStallSeconds,
         "UpdaterResource: fetch FAT failed. nothing received for 10 s"},
        {"total limit", true, "1000", "3", 3, "UpdaterResource: fetch FAT failed. not received within 3 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        stages.clear();
        AppSettings::Clear();
        if (c.stall) AppSettings::Override("update.manifestStallSeconds", c.stall);
        if (c.total) AppSettings::Override("update.manifestTimeoutSeconds", c.total);
        server->ClearFaults();
        PublishRelease(remote);
        if (c.silentServer) PublishGateway(kMain, kSub + 1, Crc(remote.ToJson()), "", silent.Url("res/"));
        else server->SetFault(manifestPath, HttpsFault::StallAfter(100));

        engine::Coroutine task = CoroutineHelper::Run(Updater::DoUpdate(
            [this](Stage s, float p, const std::string& info) { stages.push_back({s, p, info}); }));
        float asked = -1;
        float gaveUp = -1;
        // Short frames until the request hangs (the silent server: once sent; the
        // other: once its first bytes came), long ones then.
        auto hanging = [&] {
            if (c.silentServer) return log.Contains("Updater.UpdateResource: fetch Manifest");
            return std::any_of(stages.begin(), stages.end(),
                               [](const Report& r) { return r.stage == Stage::FetchFat && r.progress > 0.8f; });
        };
        for (int i = 0; i < 20000 && task.IsRunning(); ++i) {
            Frame(asked >= 0 ? 0.1f : kFrame);
            if (asked < 0 && hanging()) asked = engine::Time::time();
            if (gaveUp < 0 && log.Contains("UpdaterResource: fetch FAT failed.")) gaveUp = engine::Time::time();
            if (asked >= 0 && engine::Time::time() - asked > 300) break;
        }
        EXPECT_FALSE(task.IsRunning());
        ASSERT_GE(asked, 0);
        ASSERT_GE(gaveUp, 0);
        EXPECT_GE(gaveUp - asked, c.limit - 0.15f);
        EXPECT_LE(gaveUp - asked, c.limit + 0.5f);
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_EQ(log.Count("UpdaterResource: fetch FAT failed."), 1);
        EXPECT_EQ(log.Errors().size(), 1u) << testing::PrintToString(log.Errors());
        EXPECT_FALSE(Updater::state().resourceUpdate.ok());
        EXPECT_TRUE(Untouched());
        EXPECT_EQ(server->RequestCount(MainPath()), 0);
        EXPECT_TRUE(Updater::success());
        EXPECT_TRUE(XLoader::hasInit());
        ASSERT_FALSE(stages.empty());
        EXPECT_EQ(stages.back().stage, Stage::Finish);
        server->ReleaseStalls();
    }
}

TEST_F(DownloadTest, ManifestWithoutChecksumIsFetchedByItsBareName) {
    PublishRelease(remote, kSub + 1, kMain, "", /*checksummed=*/false);
    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(Installed());
    bool noCache = false;
    for (const auto& r : server->Requests())
        noCache |= r.path.size() >= 20 && r.path.compare(r.path.size() - 20, 20, "res/android/manifest") == 0;
    EXPECT_TRUE(noCache);
}

TEST_F(DownloadTest, LargeDownloadOnAMobileNetworkAsksFirst) {
    auto dialog = std::make_shared<FakeDialog>();
    Updater::SetDialog(dialog);
    engine::Application::SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    remote.files.push_back(PublishFile("big.bin", Content("big", 8 * 1048576)));
    PublishRelease(remote);

    dialog->answer = FakeDialog::Answer::Cancel;
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(dialog->shown, 1);
    EXPECT_EQ(dialog->texts[0], "overweight");
    EXPECT_EQ(dialog->texts[1].rfind("size 8.", 0), 0u) << dialog->texts[1];
    EXPECT_EQ(dialog->closed, 1);
    EXPECT_TRUE(Untouched());
    EXPECT_EQ(server->RequestCount(MainPath()), 0);

    dialog->answer = FakeDialog::Answer::Confirm;
    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(Installed());
}

TEST(UpdaterSpeed, AverageOverTheRingAndItsText) {
    std::vector<float> ring(10, 0.0f);
    EXPECT_FLOAT_EQ(Updater::CalDownloadAverage(0, 10, ring, 5.0f), 0.5f);
    EXPECT_FLOAT_EQ(Updater::CalDownloadAverage(1, 10, ring, 5.0f), 1.0f);
    EXPECT_FLOAT_EQ(Updater::CalDownloadAverage(10, 10, ring, 1.0f), 0.6f);  // replaces the first sample
}

}  // namespace
}  // namespace updater_test
