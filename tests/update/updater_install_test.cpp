// The resource update end to end against the loopback content server: fresh
// install, update, nothing to update, and the crash-consistent install.
#include "updater_fixture.h"

#include "core/run.h"
#include "update/install_journal.h"

namespace updater_test {
namespace {

TEST_F(UpdaterTest, FreshInstallDownloadsEverythingAndRecordsTheVersion) {
    PrefsHelper::SetInt("Version", 0);  // first run of this build
    M::XManifestInfo remote = M::XManifestInfo::Init();
    remote.files.push_back(PublishFile("lua/main.lua", "print('hi')"));
    remote.packs.push_back(PublishPack("ui", Content("ui", 5000)));
    remote.files.push_back(PublishFile("data/table.bin", Content("table", 40000), /*zip=*/true));
    auto scene = std::make_shared<M::Scene>();  // installed with the others, never downloaded
    scene->name = "Scenes/Battle";
    scene->bundle = "ui";
    remote.scenes.push_back(scene);
    PublishRelease(remote);

    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(Updater::success());
    ASSERT_TRUE(SavedManifest());
    ASSERT_EQ(SavedManifest()->scenes.size(), 1u);
    EXPECT_EQ(SavedManifest()->scenes[0]->name, "Scenes/Battle");
    EXPECT_TRUE(log.Contains("UpdateResource: Scenes/Battle scene config add to update list."));
    EXPECT_EQ(ReadFile(data / "lua/main.lua"), "print('hi')");
    EXPECT_EQ(ReadFile(data / "bundle/ui"), Content("ui", 5000));
    EXPECT_EQ(ReadFile(data / "data/table.bin"), Content("table", 40000));  // unpacked
    EXPECT_EQ(RecordedVersion(), kMain * 10000 + kSub + 1);
    EXPECT_EQ(GameConfig::version().SubVersion, kSub + 1);
    EXPECT_EQ(SavedChecksum("ui"), Crc(Content("ui", 5000)));
    EXPECT_FALSE(fs::exists(data / "update.journal"));
    EXPECT_FALSE(fs::exists(data / "update_staging"));
    EXPECT_TRUE(log.Contains("UpdateResource: all update done total:4"));
    EXPECT_TRUE(XLoader::hasInit());
    EXPECT_EQ(stages.front().stage, Stage::LocalVersion);
    EXPECT_EQ(stages.back().stage, Stage::Finish);
    EXPECT_TRUE(Reported(Stage::DownloadRes));
    // Even an update over in a few frames shows a speed beside the size.
    EXPECT_TRUE(std::any_of(stages.begin(), stages.end(), [](const Report& r) {
        return r.stage == Stage::DownloadRes && r.info.find("B/S") != std::string::npos;
    }));
}

TEST_F(UpdaterTest, UpdateReplacesOnlyChangedEntries) {
    InstallLocal("lua/main.lua", "old main");
    InstallLocal("lua/same.lua", "unchanged");
    M::XManifestInfo remote = M::XManifestInfo::Init();
    remote.files.push_back(PublishFile("lua/main.lua", "new main"));
    remote.files.push_back(PublishFile("lua/same.lua", "unchanged"));
    PublishRelease(remote);

    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(ReadFile(data / "lua/main.lua"), "new main");
    EXPECT_EQ(server->RequestCount(ServerPath(*remote.files[0])), 1);
    EXPECT_EQ(server->RequestCount(ServerPath(*remote.files[1])), 0);
    EXPECT_EQ(SavedChecksum("lua/main.lua"), Crc("new main"));
    EXPECT_EQ(RecordedVersion(), kMain * 10000 + kSub + 1);
}

TEST_F(UpdaterTest, NothingToUpdateStillMergesAndRecordsTheVersion) {
    InstallLocal("lua/main.lua", "same");
    M::XManifestInfo remote = M::XManifestInfo::Init();
    remote.files.push_back(PublishFile("lua/main.lua", "same"));
    PublishRelease(remote);

    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(log.Contains("UpdateResource: nothing to update!"));
    EXPECT_EQ(RecordedVersion(), kMain * 10000 + kSub + 1);
    EXPECT_FALSE(Reported(Stage::DownloadRes) && stages[1].stage == Stage::DownloadRes);
}

TEST_F(UpdaterTest, SameVersionOnTheServerDownloadsNothing) {
    InstallLocal("lua/main.lua", "old");
    M::XManifestInfo remote = M::XManifestInfo::Init();
    remote.files.push_back(PublishFile("lua/main.lua", "new"));
    PublishRelease(remote, kSub);

    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(Updater::flag_(), Updater::UpdateFlag::None);
    EXPECT_EQ(ReadFile(data / "lua/main.lua"), "old");
    EXPECT_EQ(server->RequestCount(ServerPath(*remote.files[0])), 0);
    EXPECT_TRUE(Updater::success());
}

// The install is interrupted after each of its steps (as a SIGKILL would stop
// it), then the next start recovers: always the whole old or whole new version,
// and nothing verified is downloaded again.
TEST_F(UpdaterTest, InterruptedInstallRollsForwardFromEveryStep) {
    // 1 journal + 2 moves + manifest + version + journal deleted + staging removed
    const int32_t kSteps = 7;
    for (int32_t stop = 0; stop <= kSteps; ++stop) {
        SCOPED_TRACE("stopped after step " + std::to_string(stop));
        TempDir folder;
        InstallInFreshFolder(folder, "old main");

        M::XManifestInfo remote = M::XManifestInfo::Init();
        remote.files.push_back(PublishFile("lua/main.lua", "new main"));
        remote.packs.push_back(PublishPack("ui", "new ui"));
        PublishRelease(remote);

        Updater::state().stopInstallAfterStep = stop;
        ASSERT_TRUE(RunUpdate());
        const bool journalWritten = stop >= 1;
        EXPECT_EQ(fs::exists(folder / "update.journal"), journalWritten && stop < 6);

        NextStart();
        const int before = server->RequestCount(ServerPath(*remote.files[0]));
        EXPECT_EQ(Updater::FinishInterruptedInstall(), journalWritten && stop < 6);

        const std::string main = ReadFile(folder / "lua/main.lua");
        M::XManifestInfo saved = *M::XManifestInfo::Parse(ReadFile(folder / "manifest"));
        PrefsHelper::Clear();
        PrefsHelper::Load();
        const int32_t version = PrefsHelper::GetInt("Version", 0);
        if (journalWritten) {
            EXPECT_EQ(main, "new main");
            EXPECT_EQ(ReadFile(folder / "bundle/ui"), "new ui");
            EXPECT_EQ(saved.files.at(0)->checksum, Crc("new main"));
            EXPECT_EQ(version, kMain * 10000 + kSub + 1);
            EXPECT_FALSE(fs::exists(folder / "update.journal"));
            EXPECT_TRUE(FilesUnder(folder / "update_staging").empty());  // at most empty folders
        } else {
            // Before the journal nothing moved: the old version whole, the verified files staged.
            EXPECT_EQ(main, "old main");
            EXPECT_EQ(saved.files.at(0)->checksum, Crc("old main"));
            EXPECT_EQ(version, GameVersion::code);
            EXPECT_TRUE(fs::exists(folder / "update_staging/lua/main.lua"));
            // The next run installs them without downloading them again.
            ASSERT_TRUE(RunUpdate());
            EXPECT_EQ(ReadFile(folder / "lua/main.lua"), "new main");
            EXPECT_EQ(server->RequestCount(ServerPath(*remote.files[0])), before);
            EXPECT_TRUE(log.Contains("UpdateResource: lua/main.lua already downloaded."));
        }
        Updater::state().stopInstallAfterStep = -1;
        XLoader::Clear();
        XManifest::Instance().Reset();
        engine::Application::SetPersistentDataPath(data.str());
    }
}

// A release may turn a folder into a file and a file into a folder.
TEST_F(UpdaterTest, InstallReplacesFoldersAndFilesThatChangedKind) {
    InstallLocal("lua/ui/old.lua", "folder before");
    InstallLocal("lua/net", "file before");
    M::XManifestInfo remote = M::XManifestInfo::Init();
    remote.files.push_back(PublishFile("lua/ui", "file now"));
    remote.files.push_back(PublishFile("lua/net/client.lua", "folder now"));
    PublishRelease(remote);

    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(log.Contains("UpdateResource: all update done"));
    EXPECT_EQ(ReadFile(data / "lua/ui"), "file now");
    EXPECT_EQ(ReadFile(data / "lua/net/client.lua"), "folder now");
    EXPECT_EQ(RecordedVersion(), kMain * 10000 + kSub + 1);
}

// A folder the release brings new moves in as one piece. Stopped after any
// step, or with a stray file left in its staged copy by an earlier try, the
// next start still installs exactly the release's files.
TEST_F(UpdaterTest, ANewFolderArrivesWholeAndNothingElseStagedComesWithIt) {
    const std::vector<std::string> levels = {"lua/levels/a.lua", "lua/levels/b.lua", "lua/levels/c.lua"};
    // 1 journal + 4 moves + manifest + version + journal deleted + staging removed
    const int32_t kSteps = 9;
    for (bool stray : {false, true}) {
        for (int32_t stop = 1; stop <= kSteps; ++stop) {
            SCOPED_TRACE((stray ? "stray file, stopped after step " : "stopped after step ") + std::to_string(stop));
            TempDir folder;
            InstallInFreshFolder(folder, "old main");

            M::XManifestInfo remote = M::XManifestInfo::Init();
            remote.files.push_back(PublishFile("lua/main.lua", "new main"));
            for (const std::string& name : levels) remote.files.push_back(PublishFile(name, "level " + name));
            PublishRelease(remote);

            Updater::state().stopInstallAfterStep = stray ? 1 : stop;
            ASSERT_TRUE(RunUpdate());
            if (stray) folder.Write("update_staging/lua/levels/stale.lua", "not in the release");
            Updater::state().stopInstallAfterStep = stray ? stop : -1;

            NextStart();
            Updater::FinishInterruptedInstall();
            Updater::state().stopInstallAfterStep = -1;
            Updater::FinishInterruptedInstall();  // a second start, when the first was stopped too

            EXPECT_EQ(ReadFile(folder / "lua/main.lua"), "new main");
            for (const std::string& name : levels) EXPECT_EQ(ReadFile(folder / name), "level " + name);
            EXPECT_FALSE(fs::exists(folder / "lua/levels/stale.lua"));
            EXPECT_FALSE(fs::exists(folder / "update.journal"));
            EXPECT_EQ(M::XManifestInfo::Parse(ReadFile(folder / "manifest"))->files.size(), 4u);
            XLoader::Clear();
            XManifest::Instance().Reset();
            engine::Application::SetPersistentDataPath(data.str());
        }
    }
}

// A staged file lost between the journal and its move (a cleaner, a user):
// the manifest must not come to describe a file that is not there.
TEST_F(UpdaterTest, AMoveThatCannotHappenStopsTheInstallUntilAnUpdateMendsIt) {
    InstallLocal("lua/main.lua", "old main");
    InstallLocal("lua/other.lua", "old other");
    M::XManifestInfo remote = M::XManifestInfo::Init();
    remote.files.push_back(PublishFile("lua/main.lua", "new main"));
    remote.files.push_back(PublishFile("lua/other.lua", "new other"));
    PublishRelease(remote);
    Updater::state().stopInstallAfterStep = 1;  // the journal is written, nothing moved
    ASSERT_TRUE(RunUpdate());
    Updater::state().stopInstallAfterStep = -1;
    fs::remove(data / "update_staging/lua/other.lua");

    EXPECT_FALSE(Updater::FinishInterruptedInstall());
    EXPECT_TRUE(log.Contains("install of version"));
    EXPECT_EQ(SavedChecksum("lua/other.lua"), Crc("old other"));
    EXPECT_EQ(RecordedVersion(), GameVersion::code);
    EXPECT_TRUE(fs::exists(data / "update.journal"));

    // The next update fetches what is missing and installs the whole version.
    XManifest::Instance().Reset();
    XLoader::Clear();
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(ReadFile(data / "lua/main.lua"), "new main");
    EXPECT_EQ(ReadFile(data / "lua/other.lua"), "new other");
    EXPECT_EQ(SavedChecksum("lua/other.lua"), Crc("new other"));
    EXPECT_EQ(RecordedVersion(), kMain * 10000 + kSub + 1);
    EXPECT_FALSE(fs::exists(data / "update.journal"));
}

// Everything the install writes (the manifest, the release record, the
// preferences with the version) is written before the first move; here the
// manifest's prepared copy cannot be (a folder in its place, as a full disk
// would fail it). Nothing has moved: the old version runs whole, and the next
// run installs the staged files without fetching them again.
TEST_F(UpdaterTest, AManifestThatCannotBeWrittenStopsTheInstallBeforeAnythingMoves) {
    InstallLocal("lua/main.lua", "old main");
    M::XManifestInfo remote = M::XManifestInfo::Init();
    remote.files.push_back(PublishFile("lua/main.lua", "new main"));
    PublishRelease(remote);
    data.Write("update_prepared/manifest/in-the-way", "x");
    ASSERT_TRUE(RunUpdate());

    EXPECT_TRUE(log.Contains("[Updater] install cannot prepare"));
    EXPECT_FALSE(log.Contains("UpdateResource: all update done"));
    EXPECT_FALSE(Updater::state().resourceUpdate.ok());
    EXPECT_EQ(ReadFile(data / "lua/main.lua"), "old main");
    EXPECT_EQ(SavedChecksum("lua/main.lua"), Crc("old main"));
    EXPECT_EQ(RecordedVersion(), GameVersion::code);
    EXPECT_EQ(GameConfig::version().SubVersion, kSub);
    EXPECT_FALSE(fs::exists(data / "update.journal"));
    EXPECT_TRUE(Updater::success());  // the boot goes on with the old version

    fs::remove_all(data / "update_prepared");
    NextStart();
    const int before = server->RequestCount(ServerPath(*remote.files[0]));
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(ReadFile(data / "lua/main.lua"), "new main");
    EXPECT_EQ(SavedChecksum("lua/main.lua"), Crc("new main"));
    EXPECT_EQ(RecordedVersion(), kMain * 10000 + kSub + 1);
    EXPECT_EQ(server->RequestCount(ServerPath(*remote.files[0])), before);
    EXPECT_FALSE(fs::exists(data / "update.journal"));
    EXPECT_FALSE(fs::exists(data / "update_prepared"));
}

// Finishing an install needs no free space: the journal is not written again,
// and every step left is a rename (the version too: no save of the preferences).
TEST_F(UpdaterTest, RollingForwardWritesNothing) {
    InstallLocal("lua/main.lua", "old main");
    M::XManifestInfo remote = M::XManifestInfo::Init();
    remote.files.push_back(PublishFile("lua/main.lua", "new main"));
    PublishRelease(remote);
    Updater::state().stopInstallAfterStep = 2;  // the journal is written, the entry moved
    ASSERT_TRUE(RunUpdate());
    Updater::state().stopInstallAfterStep = -1;
    // The manifest waits in its prepared file, not in the journal.
    EXPECT_NE(ReadFile(data / "update.journal").find("\"manifest\":\"\""), std::string::npos);
    EXPECT_TRUE(fs::exists(data / "update_prepared/manifest"));

    NextStart();
    log.Clear();
    EXPECT_TRUE(Updater::FinishInterruptedInstall());
    EXPECT_FALSE(log.Contains("Save gamePrefs"));  // the version came in by a rename
    EXPECT_EQ(ReadFile(data / "lua/main.lua"), "new main");
    EXPECT_EQ(SavedChecksum("lua/main.lua"), Crc("new main"));
    EXPECT_EQ(RecordedVersion(), kMain * 10000 + kSub + 1);
    EXPECT_FALSE(fs::exists(data / "update.journal"));
    EXPECT_FALSE(fs::exists(data / "update_prepared"));
}

TEST_F(UpdaterTest, DamagedJournalIsDroppedAndTheOldVersionStays) {
    InstallLocal("lua/main.lua", "old main");
    data.Write("update.journal", "{\"version\": 5, \"moves\": [{\"from\": \"../x\", \"to\": \"y\", \"checksum\": 1}]}");
    EXPECT_FALSE(Updater::FinishInterruptedInstall());
    EXPECT_FALSE(fs::exists(data / "update.journal"));
    EXPECT_EQ(ReadFile(data / "lua/main.lua"), "old main");
    EXPECT_TRUE(log.Contains("damaged install journal"));
}

// A journal nested past the reader's bound is damaged too, not a crash on every start.
TEST_F(UpdaterTest, DeeplyNestedJournalIsDropped) {
    InstallLocal("lua/main.lua", "old main");
    data.Write("update.journal", testing_support::NestedJson(testing_support::kDeepNesting, R"({"version":5,"moves":)", "}"));
    EXPECT_FALSE(Updater::FinishInterruptedInstall());
    EXPECT_FALSE(fs::exists(data / "update.journal"));
    EXPECT_EQ(ReadFile(data / "lua/main.lua"), "old main");
}

}  // namespace
}  // namespace updater_test
