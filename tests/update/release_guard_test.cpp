// Taking back a release whose entry module fails: what an install keeps, the
// count of failed boots, the return through the install journal (also when it
// is cut short), confirmation, and the bad version never installed again.
#include "update/release_guard.h"
#include "update/release_record.h"
#include "updater_fixture.h"

#include <limits>

namespace updater_test {
namespace {

class ReleaseGuardTest : public UpdaterTest {
protected:
    static constexpr int32_t kOld = kMain * 10000 + kSub;

    // The installed version: two loose files and a bundle.
    void InstallOld() {
        InstallLocal("lua/main.lua", "old main");
        InstallLocal("lua/keep.lua", "old keep");
        InstallLocal("ui", "old ui", true);
    }
    // Publishes and installs sub version kSub + step with the given files.
    void Release(int32_t step, const std::vector<std::pair<std::string, std::string>>& files) {
        M::XManifestInfo remote = M::XManifestInfo::Init();
        for (const auto& [name, content] : files) remote.files.push_back(PublishFile(name, content));
        PublishRelease(remote, kSub + step);
        ASSERT_TRUE(RunUpdate());
        ASSERT_TRUE(log.Contains("UpdateResource: all update done"));
    }
    // One boot of the host's: the attempt is counted before the entry module runs.
    static bool FailedBoot() {
        ReleaseGuard::BeforeEntryModule();
        return ReleaseGuard::OnEntryModule(false);
    }
    static bool GoodBoot() {
        ReleaseGuard::BeforeEntryModule();
        return ReleaseGuard::OnEntryModule(true);
    }
    void ExpectOldVersionWhole() {
        EXPECT_EQ(ReadFile(data / "lua/main.lua"), "old main");
        EXPECT_EQ(ReadFile(data / "lua/keep.lua"), "old keep");
        EXPECT_EQ(ReadFile(data / "bundle/ui"), "old ui");
        EXPECT_FALSE(fs::exists(data / "lua/added.lua"));
        EXPECT_EQ(SavedChecksum("lua/main.lua"), Crc("old main"));
        EXPECT_EQ(SavedChecksum("lua/keep.lua"), Crc("old keep"));
        EXPECT_EQ(SavedChecksum("lua/added.lua"), std::nullopt);
        EXPECT_EQ(RecordedVersion(), kOld);
        EXPECT_FALSE(fs::exists(data / "update.journal"));
        EXPECT_FALSE(fs::exists(ReleaseGuard::PreviousRoot()));
        EXPECT_TRUE(ReleaseRecord::Load().confirmed);
    }
};

// Two releases in a row, neither confirmed: the return goes to the last
// confirmed version, whatever the releases between replaced or added.
TEST_F(ReleaseGuardTest, TwoFailedBootsReturnToTheLastConfirmedVersion) {
    InstallOld();
    Release(1, {{"lua/main.lua", "main 1"}, {"lua/added.lua", "added 1"}});
    ReleaseRecord record = ReleaseRecord::Load();
    EXPECT_FALSE(record.confirmed);
    EXPECT_EQ(record.version, kOld + 1);
    EXPECT_EQ(record.previous, kOld);
    EXPECT_EQ(ReadFile(fs::path(ReleaseGuard::PreviousRoot()) / "files/lua/main.lua"), "old main");

    Release(2, {{"lua/main.lua", "main 2"}, {"lua/keep.lua", "keep 2"}, {"lua/added.lua", "added 2"}});
    EXPECT_EQ(ReleaseRecord::Load().previous, kOld);
    EXPECT_EQ(ReadFile(fs::path(ReleaseGuard::PreviousRoot()) / "files/lua/main.lua"), "old main");
    EXPECT_EQ(ReadFile(fs::path(ReleaseGuard::PreviousRoot()) / "files/lua/keep.lua"), "old keep");
    EXPECT_EQ(ReadFile(data / "lua/keep.lua"), "keep 2");

    EXPECT_FALSE(FailedBoot());
    EXPECT_EQ(ReleaseRecord::Load().failedBoots, 1);
    EXPECT_TRUE(FailedBoot());
    ExpectOldVersionWhole();
    EXPECT_EQ(GameConfig::version().GetVersionCode(), kOld);
    EXPECT_EQ(ReleaseRecord::Load().badVersion, kOld + 2);
    EXPECT_TRUE(log.Contains("returning to version"));

    // Offered again: not installed. A newer one: installed.
    EXPECT_TRUE(ReleaseGuard::Refuses(kOld + 2));
    EXPECT_TRUE(ReleaseGuard::Refuses(kOld + 1));
    EXPECT_FALSE(ReleaseGuard::Refuses(kOld + 3));
    NextStart();
    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(log.Contains("it is not installed again"));
    EXPECT_EQ(ReadFile(data / "lua/main.lua"), "old main");
    Release(3, {{"lua/main.lua", "main 3"}});
    EXPECT_EQ(ReadFile(data / "lua/main.lua"), "main 3");
    EXPECT_EQ(ReleaseRecord::Load().badVersion, kOld + 2);
}

// A boot that never comes back from the entry module (a loop ended by the
// player, a crash, os.exit) counts as failed: two of them in a row, and the
// next start returns, with the failed scripts' memory released first when the
// failure is seen in the process itself.
TEST_F(ReleaseGuardTest, BootsThatNeverReturnFromTheEntryModuleCount) {
    InstallOld();
    Release(1, {{"lua/main.lua", "main 1"}, {"lua/added.lua", "added 1"}});
    for (int boot = 1; boot <= ReleaseGuard::kFailedBootsToRollBack; ++boot) {
        NextStart();
        EXPECT_FALSE(ReleaseGuard::Settle());
        ReleaseGuard::BeforeEntryModule();  // then the process dies inside main
        EXPECT_EQ(ReleaseRecord::Load().failedBoots, boot);
    }
    NextStart();
    EXPECT_TRUE(ReleaseGuard::Settle());
    ExpectOldVersionWhole();
    EXPECT_EQ(ReleaseRecord::Load().badVersion, kOld + 1);

    // A raise seen in the process: the hook runs before the return, once.
    Release(2, {{"lua/main.lua", "main 2"}});
    int released = 0;
    ReleaseGuard::BeforeEntryModule();
    EXPECT_FALSE(ReleaseGuard::OnEntryModule(false, [&] { ++released; }));
    EXPECT_EQ(released, 0);
    ReleaseGuard::BeforeEntryModule();
    EXPECT_TRUE(ReleaseGuard::OnEntryModule(false, [&] {
        ++released;
        EXPECT_EQ(ReadFile(data / "lua/main.lua"), "main 2");  // not yet returned
    }));
    EXPECT_EQ(released, 1);
    ExpectOldVersionWhole();
}

// An install that stopped and cannot be finished (what it prepared is gone, as a
// full disk can leave it) returns to the kept version at the next start; that
// release never ran, so it is not refused when it is offered again.
TEST_F(ReleaseGuardTest, AStoppedInstallThatCannotBeFinishedReturnsWithoutRefusingTheRelease) {
    InstallOld();
    Release(1, {{"lua/main.lua", "main 1"}, {"lua/added.lua", "added 1"}});
    M::XManifestInfo remote = M::XManifestInfo::Init();
    remote.files.push_back(PublishFile("lua/main.lua", "main 2"));
    PublishRelease(remote, kSub + 2);
    Updater::state().stopInstallAfterStep = 2;  // the journal is written, the entry moved
    ASSERT_TRUE(RunUpdate());
    Updater::state().stopInstallAfterStep = -1;
    fs::remove_all(data / "update_prepared");

    NextStart();
    log.Clear();
    EXPECT_EQ(Updater::SettleStoppedInstall(), Updater::Settled::Returned);
    ExpectOldVersionWhole();
    EXPECT_TRUE(log.Contains("the stopped install cannot be finished; returning to version"));
    EXPECT_FALSE(log.Contains("failed to start"));
    EXPECT_FALSE(ReleaseGuard::Refuses(kOld + 2));

    NextStart();
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(ReadFile(data / "lua/main.lua"), "main 2");
}

// Only failures in a row count; once confirmed, failures take nothing back.
TEST_F(ReleaseGuardTest, AGoodBootResetsTheCountAndConfirmationKeepsTheRelease) {
    InstallOld();
    Release(1, {{"lua/main.lua", "main 1"}});
    EXPECT_FALSE(FailedBoot());
    EXPECT_FALSE(GoodBoot());
    EXPECT_FALSE(FailedBoot());
    EXPECT_EQ(ReleaseRecord::Load().failedBoots, 1);

    EXPECT_TRUE(Updater::ConfirmRelease());
    EXPECT_TRUE(ReleaseRecord::Load().confirmed);
    EXPECT_FALSE(fs::exists(ReleaseGuard::PreviousRoot()));
    EXPECT_FALSE(FailedBoot());
    EXPECT_FALSE(FailedBoot());
    EXPECT_EQ(ReadFile(data / "lua/main.lua"), "main 1");
    EXPECT_TRUE(Updater::ConfirmRelease());  // again: nothing to do
}

// The return is stopped after each of its steps, as a SIGKILL would stop it;
// the next start always finishes it.
TEST_F(ReleaseGuardTest, AReturnCutShortAtAnyStepIsFinishedAtTheNextStart) {
    // journal + 2 moves (added.lua is removed, not moved) + manifest + version and record + journal deleted
    const int32_t kSteps = 6;
    for (int32_t stop = 0; stop <= kSteps + 1; ++stop) {
        SCOPED_TRACE("stopped after step " + std::to_string(stop));
        fs::remove_all(data.path());
        fs::create_directories(data.path());
        PrefsHelper::Clear();
        PrefsHelper::SetInt("Version", GameVersion::code);
        PrefsHelper::Save();
        local = M::XManifestInfo::Init();
        InstallOld();
        Release(1, {{"lua/main.lua", "main 1"}, {"lua/keep.lua", "keep 1"}, {"lua/added.lua", "added 1"}});
        NextStart();
        ReleaseRecord failed = ReleaseRecord::Load();
        failed.failedBoots = ReleaseGuard::kFailedBootsToRollBack;
        ASSERT_TRUE(failed.Save());
        EXPECT_EQ(ReleaseGuard::RollBack(stop).ok(), stop > kSteps);

        NextStart();
        ASSERT_TRUE(RunUpdate());  // the gateway still offers the failed release
        ExpectOldVersionWhole();
        EXPECT_TRUE(log.Contains("it is not installed again"));
        XManifest::Instance().Reset();
        XLoader::Clear();
    }
}

// The app was upgraded over an unconfirmed release: what it kept no longer
// belongs to what is installed, and nothing is taken back.
TEST_F(ReleaseGuardTest, AKeptVersionThatNoLongerFitsIsDropped) {
    InstallOld();
    Release(1, {{"lua/main.lua", "main 1"}});
    PrefsHelper::SetInt("Version", kOld + 20000);
    PrefsHelper::Save();
    EXPECT_FALSE(ReleaseGuard::Settle());
    EXPECT_FALSE(fs::exists(ReleaseGuard::PreviousRoot()));
    EXPECT_FALSE(FailedBoot());
    EXPECT_FALSE(FailedBoot());
    EXPECT_EQ(ReadFile(data / "lua/main.lua"), "main 1");
}

// A count at the top of 32 bits stays there (no wrap to a negative count that
// would never reach the return); one past it is a damaged record.
TEST_F(ReleaseGuardTest, ACountAtTheTopOf32BitsStillReturns) {
    InstallOld();
    Release(1, {{"lua/main.lua", "main 1"}});
    ReleaseRecord record = ReleaseRecord::Load();
    record.failedBoots = std::numeric_limits<int32_t>::max();
    ASSERT_TRUE(record.Save());
    EXPECT_TRUE(FailedBoot());
    ExpectOldVersionWhole();

    data.Write("release.json", "{\"version\": 1, \"failedBoots\": 2147483648, \"confirmed\": false}");
    EXPECT_TRUE(ReleaseRecord::Load().confirmed);
    EXPECT_TRUE(log.Contains("damaged release record"));
}

// A damaged record is reported and read as a confirmed release.
TEST_F(ReleaseGuardTest, DamagedRecordCountsAsConfirmed) {
    for (const char* text : {"", "{", "[]", "{\"confirmed\": 3}", "{\"version\": \"x\"}"}) {
        SCOPED_TRACE(text);
        data.Write("release.json", text);
        EXPECT_TRUE(ReleaseRecord::Load().confirmed);
        EXPECT_FALSE(FailedBoot());
    }
    EXPECT_TRUE(log.Contains("damaged release record"));
}

}  // namespace
}  // namespace updater_test
