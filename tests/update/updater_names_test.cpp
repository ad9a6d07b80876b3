// Server input that must not reach the file system or fill the disk: unsafe
// entry names and archives that unpack beyond their bound.
#include "updater_fixture.h"

#include "update/install_journal.h"

namespace updater_test {
namespace {

TEST(EntryNames, OnlyPlainRelativeNamesAreSafe) {
    for (const char* name : {"main.lua", "lua/main.lua", "a/b/c.bin", "x..y", "..x", "a/..b/c", ".a", "a/.b"})
        EXPECT_TRUE(IsSafeEntryName(name)) << name;
    for (const std::string& name :
         {std::string(""), std::string("/etc/x"), std::string(".."), std::string("../x"), std::string("a/../../x"),
          std::string("a/.."), std::string("a\\b"), std::string("c:x"), std::string("a\0b", 3), std::string("."),
          std::string("./a"), std::string("a/."), std::string("a/./b"), std::string("a//b"), std::string("a/"),
          std::string("/")})
        EXPECT_FALSE(IsSafeEntryName(name)) << name;
}

TEST_F(UpdaterTest, UnsafeEntryNameFailsTheRunAndWritesNothing) {
    const fs::path outside = data.path().parent_path() / ("evil-" + data.path().filename().string());
    const std::string names[] = {
        outside.string(),                                                     // absolute
        "../" + outside.filename().string(),                                  // leaves the data folder
        "lua/../../" + outside.filename().string(),                           // ".." inside
        "lua\\..\\..\\" + outside.filename().string(),                        // backslashes
        "c:" + outside.filename().string(),                                   // drive letter
        std::string("lua/a\0", 6) + "/../../" + outside.filename().string(),  // NUL
        "",                                                                   // empty
        ".",                                                                  // the data folder itself
        "lua//main.lua",                                                      // an empty segment
        "lua/./main.lua",                                                     // a second name for a file
    };
    for (const std::string& bad : names) {
        SCOPED_TRACE(bad);
        log.Clear();
        InstallLocal("lua/main.lua", "old main");
        M::XManifestInfo remote = M::XManifestInfo::Init();
        remote.files.push_back(PublishFile("lua/main.lua", "new main"));
        auto evil = std::make_shared<M::File>();
        evil->name = bad;
        evil->checksum = Crc("owned");
        evil->size = 5;
        remote.files.push_back(evil);
        remote.packs.push_back(PublishPack("ui", "new ui"));
        remote.packs.back()->name = bad;  // the same name as a pack
        PublishRelease(remote);

        ASSERT_TRUE(RunUpdate());
        EXPECT_EQ(log.Count("UpdateResource: unsafe entry name"), 2);
        EXPECT_EQ(ReadFile(data / "lua/main.lua"), "old main");  // the run installed nothing
        EXPECT_EQ(RecordedVersion(), GameVersion::code);
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_FALSE(fs::exists(outside.string() + ".temp"));
        for (const auto& entry : fs::directory_iterator(data.path().parent_path()))
            EXPECT_EQ(entry.path().filename().string().find("evil-"), std::string::npos) << entry.path();
        EXPECT_TRUE(Updater::success());
        GameConfig::Reset();
        GameConfig::versionRequestUrl() = server->Url("api/ver/get2");
    }
}

TEST_F(UpdaterTest, ArchiveBeyondItsUnpackBoundIsAnUnpackError) {
    InstallLocal("data/table.bin", "old");
    const std::string zeros(1 << 20, '\0');  // 1 MiB that deflates to about 1 KB
    M::XManifestInfo remote = M::XManifestInfo::Init();
    remote.files.push_back(PublishFile("data/table.bin", zeros, /*zip=*/true));
    ASSERT_LT(uint64_t(remote.files[0]->size) * 64, zeros.size());
    PublishRelease(remote);

    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(log.Count("UpdateResource: data/table.bin unzip error."), 3);
    EXPECT_TRUE(log.Contains("UpdateResource UnZip Exception : "));
    EXPECT_EQ(ReadFile(data / "data/table.bin"), "old");
    EXPECT_TRUE(FilesUnder(data / "update_staging").empty());
    EXPECT_EQ(RecordedVersion(), GameVersion::code);

    // The bound is a setting.
    AppSettings::Override("update.unpackRatio", "100000");
    GameConfig::Reset();
    GameConfig::versionRequestUrl() = server->Url("api/ver/get2");
    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(ReadFile(data / "data/table.bin") == zeros);

    // And never above the absolute limit.
    GameConfig::Reset();
    GameConfig::versionRequestUrl() = server->Url("api/ver/get2");
    PrefsHelper::SetInt("Version", GameVersion::code);
    PrefsHelper::Save();
    InstallLocal("data/table.bin", "old");
    AppSettings::Override("update.unpackMaxBytes", "524288");
    log.Clear();
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(ReadFile(data / "data/table.bin"), "old");
    EXPECT_TRUE(log.Contains("more than the bound of 524288"));

    // A bound beyond 64 bits is one line naming the key and the default bound,
    // never a cast to 0 that would abandon every update.
    GameConfig::Reset();
    GameConfig::versionRequestUrl() = server->Url("api/ver/get2");
    PrefsHelper::SetInt("Version", GameVersion::code);
    PrefsHelper::Save();
    InstallLocal("data/table.bin", "old");
    AppSettings::Override("update.unpackMaxBytes", "1e30");
    log.Clear();
    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(ReadFile(data / "data/table.bin") == zeros);
    EXPECT_TRUE(log.Contains("\"update.unpackMaxBytes\" is 1e30"));
}

}  // namespace
}  // namespace updater_test

namespace updater_test {
namespace {

// A full disk while unpacking ends the update at once: DiskFull, nothing installed.
TEST_F(UpdaterTest, DiskFullWhileUnpackingEndsTheUpdate) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    InstallLocal("data/table.bin", "old");
    M::XManifestInfo remote = M::XManifestInfo::Init();
    remote.files.push_back(PublishFile("data/table.bin", Content("table", 300000), /*zip=*/true));
    PublishRelease(remote);
    // The unpack target is the device that is always full.
    fs::create_directories(data / "update_staging/data");
    fs::create_symlink("/dev/full", data / "update_staging/data/table.bin.temp.temp");

    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(Reported(Stage::DiskFull));
    EXPECT_TRUE(log.Contains("UpdateResource UnZip Exception : Disk full"));
    EXPECT_EQ(log.Count("UpdateResource UnZip Exception"), 1);  // not retried
    EXPECT_EQ(ReadFile(data / "data/table.bin"), "old");
    EXPECT_EQ(RecordedVersion(), GameVersion::code);
    EXPECT_EQ(stages.back().stage, Stage::Finish);
    EXPECT_TRUE(Updater::success());
}

}  // namespace
}  // namespace updater_test
