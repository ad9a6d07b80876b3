// Crash consistency of the update: a `salvo run` updating from 1.0.1009 to
// 1.0.1010 is killed with SIGKILL at many instants (download, unpacking,
// install); a clean boot without a gateway then must start exactly the old
// or exactly the new version, and every file the data folder's manifest
// lists as downloaded must match its CRC-32. The same holds for a signed
// release, and for the boot that takes back a release whose main raises.
//
// SALVO_CRASH_KILLS sets the number of kills (default 24; the long form,
// tests/soak/update_crash_soak.sh, runs 1000) and SALVO_CRASH_REPORT a file
// that receives the counts.
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <random>

#include <rapidjson/document.h>

#include "e2e/e2e_world.h"
#include "util/crc32.h"

namespace e2e {
namespace {

uint32_t FileCrc(const fs::path& path) {
    std::string bytes = ReadFile(path);
    return Crc32::Compute(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// The downloaded entries (location Data) of data/manifest whose file differs, or
// is missing though it is base content (background categories come later).
std::vector<std::string> BadInstalledFiles(const fs::path& data) {
    std::vector<std::string> bad;
    if (!fs::exists(data / "manifest")) return bad;  // nothing installed: the package's manifest rules
    rapidjson::Document doc;
    doc.Parse(ReadFile(data / "manifest"));
    if (!doc.IsObject()) return {"manifest does not parse"};
    for (const char* kind : {"packs", "files"}) {
        if (!doc.HasMember(kind) || !doc[kind].IsArray()) continue;
        for (const auto& e : doc[kind].GetArray()) {
            if (e["location"].GetInt() != 1) continue;
            std::string name = e["name"].GetString();
            fs::path file = data / (std::string(kind) == "packs" ? "bundle/" + name : name);
            bool background = e.HasMember("packageType") && e["packageType"].GetInt() != 0;
            if (!fs::exists(file) ? !background : FileCrc(file) != e["checksum"].GetUint()) bad.push_back(name);
        }
    }
    return bad;
}

class UpdateCrashTest : public World {
protected:
    int Kills() const {
        const char* killsText = std::getenv("SALVO_CRASH_KILLS");
        return killsText ? std::max(1, std::atoi(killsText)) : 24;
    }
    std::vector<std::string> RunArgs(const fs::path& package, const std::string& gateway,
                                     const std::vector<std::string>& extra) {
        std::vector<std::string> args{Bin("salvo").string(), "run", "--package", package.string(), "--data",
                                      Data().string(), "--gateway", gateway, "--ca-file", CaFile().string(),
                                      "--seconds", "20"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    // A clean boot without a gateway: only what is on disk decides.
    RunResult CleanBoot(const fs::path& package, const std::vector<std::string>& extra) {
        Child boot(RunArgs(package, "https://127.0.0.1:1/api/ver/get2", extra), dir_ / "boot.log");
        int status = boot.Wait();
        return {status, boot.Output()};
    }
    // Kills `salvo run` of the package at instants spread evenly over `span`.
    template <class Check>
    void KillAcross(const fs::path& package, std::chrono::microseconds span, const std::vector<std::string>& extra,
                    const std::function<void()>& prepare, const Check& check) {
        for (int i = 0, kills = Kills(); i < kills; ++i) {
            prepare();
            // Evenly over the whole run, with a little jitter.
            auto delay = std::chrono::microseconds(span.count() * i / kills + (i * 7919) % 2000);
            {
                Child victim(RunArgs(package, Gateway(), extra), dir_ / "victim.log");
                ASSERT_TRUE(victim.started());
                std::this_thread::sleep_for(delay);
                victim.Kill(SIGKILL);
            }
            SCOPED_TRACE("kill " + std::to_string(i) + " after " + std::to_string(delay.count()) + " us");
            check(CleanBoot(package, extra));
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
    void ExpectOldOrNew(bool signedRelease) {
        std::vector<std::string> extra;
        std::vector<std::string> packArgs;
        std::vector<std::string> installedArgs;
        if (signedRelease) {
            Child keygen({Bin("salvo-pack").string(), "--keygen", (dir_ / "keys").string()}, dir_ / "keygen.log");
            ASSERT_EQ(keygen.Wait(), 0) << keygen.Output();
            packArgs = {"--sign", (dir_ / "keys/release.key").string()};
            // The installed package trusts the studio's key.
            installedArgs = {"--trust", (dir_ / "keys/release.pub").string(), "--sign",
                             (dir_ / "keys/release.key").string()};
        }
        fs::path installed = Pack("1.0.1009", {}, installedArgs);
        fs::path release = Pack("1.0.1010", ContentChanges("1010"), packArgs);
        // A short delay per file widens the download window; unpacking and install follow it.
        Serve({"r1010=" + (release / "release").string()}, {"--fault", "/res/*:delay=15", "--quiet"});

        // How long an uninterrupted update takes, so the kills spread over all of it.
        auto started = std::chrono::steady_clock::now();
        RunResult whole = Run(installed / "package", extra);
        ASSERT_EQ(whole.GameVersion(), "1.0.1010") << whole.log;
        auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

        std::printf("uninterrupted run: %lld us\n", static_cast<long long>(span.count()));
        std::map<std::string, int> outcomes;
        KillAcross(installed / "package", span, extra, [&] { fs::remove_all(Data()); }, [&](const RunResult& result) {
            std::string version = result.GameVersion();
            bool newContent = result.Has("hello from demo.greeting 1010");
            ASSERT_EQ(result.status, 0) << result.log;
            ASSERT_TRUE(version == "1.0.1009" || version == "1.0.1010") << result.log;
            ASSERT_EQ(newContent, version == "1.0.1010") << "the version and the content disagree\n" << result.log;
            auto bad = BadInstalledFiles(Data());
            ASSERT_TRUE(bad.empty()) << "installed files not matching the manifest: " << bad.front();
            ++outcomes[version];
        });
        std::string report = std::string("update crash") + (signedRelease ? " (signed)" : "") + ": " +
                             std::to_string(Kills()) + " kills, old 1.0.1009: " + std::to_string(outcomes["1.0.1009"]) +
                             ", new 1.0.1010: " + std::to_string(outcomes["1.0.1010"]);
        std::printf("%s\n", report.c_str());
        if (const char* file = std::getenv("SALVO_CRASH_REPORT")) std::ofstream(file, std::ios::app) << report << "\n";
    }
};

TEST_F(UpdateCrashTest, EveryKillLeavesExactlyTheOldOrTheNewVersion) { ExpectOldOrNew(false); }

TEST_F(UpdateCrashTest, EveryKillOfASignedUpdateLeavesExactlyTheOldOrTheNewVersion) { ExpectOldOrNew(true); }

// 1.0.1010 raises in main and has failed once; the boot that fails a second
// time and returns to 1.0.1009 is killed at many instants. The next start
// always ends on the whole of 1.0.1009.
TEST_F(UpdateCrashTest, EveryKillOfARollbackIsFinishedAtTheNextStart) {
    fs::path installed = Pack("1.0.1009");
    auto broken = ContentChanges("1010");
    broken.push_back({"Code/Lua/main.lua", "print(string.format(", "error('broken release')\nprint(string.format("});
    fs::path release = Pack("1.0.1010", broken);
    Serve({"r1010=" + (release / "release").string()}, {"--quiet"});
    RunResult first = Run(installed / "package", {}, "", 6);
    ASSERT_TRUE(first.Has("raised (1 of 2)")) << first.log;
    const fs::path failedOnce = dir_ / "failed-once";
    fs::copy(Data(), failedOnce, fs::copy_options::recursive);
    auto restore = [&] {
        fs::remove_all(Data());
        fs::copy(failedOnce, Data(), fs::copy_options::recursive);
    };

    restore();
    auto started = std::chrono::steady_clock::now();
    RunResult second = Run(installed / "package");
    ASSERT_EQ(second.GameVersion(), "1.0.1009") << second.log;
    auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

    int finishedAtStart = 0;
    // The broken release raises on purpose: its error must not fail the runs that recover from it.
    KillAcross(installed / "package", span, {"--keep-going"}, restore, [&](const RunResult& result) {
        ASSERT_EQ(result.status, 0) << result.log;
        ASSERT_EQ(result.GameVersion(), "1.0.1009") << result.log;
        ASSERT_FALSE(result.Has("hello from demo.greeting 1010")) << result.log;
        auto bad = BadInstalledFiles(Data());
        ASSERT_TRUE(bad.empty()) << "installed files not matching the manifest: " << bad.front();
        ASSERT_FALSE(fs::exists(Data() / "update_previous"));
        finishedAtStart += result.Has("finishing the interrupted install of version 1001009") ? 1 : 0;
    });
    const std::string report = "rollback crash: " + std::to_string(Kills()) + " kills, " +
                               std::to_string(finishedAtStart) + " finished by the next start's journal";
    std::printf("%s\n", report.c_str());
    if (const char* file = std::getenv("SALVO_CRASH_REPORT")) std::ofstream(file, std::ios::app) << report << "\n";
}

// An update from 1.0.1010 (installed by an earlier update) to 1.0.1011 on a
// nearly full disk: the data folder is a small tmpfs. First the least free
// space the update needs is found; then it runs uninterrupted with a page to
// a few pages less (out of space at its last writes), and is killed at random
// instants with about that much free. The boot after each, on the disk as full
// as the run left it, runs exactly 1.0.1010 or 1.0.1011, every installed file
// matching the manifest. Needs a tmpfs mount (root, as the test machine runs).
TEST_F(UpdateCrashTest, EveryKillOnANearlyFullDiskLeavesExactlyTheOldOrTheNewVersion) {
    fs::path installed = Pack("1.0.1009");
    fs::path r1010 = Pack("1.0.1010", ContentChanges("1010"));
    fs::path r1011 = Pack("1.0.1011", ContentChanges("1011"));
    Serve({"r1010=" + (r1010 / "release").string(), "r1011=" + (r1011 / "release").string()}, {"--quiet"});
    // The sample quits on its second boot: with a count saved, a boot on a full disk is one boot.
    RunResult first = Run(installed / "package");
    ASSERT_EQ(first.GameVersion(), "1.0.1010") << first.log;
    const fs::path base = dir_ / "on-1010";
    fs::copy(Data(), base, fs::copy_options::recursive);
    ASSERT_NE(Admin("POST", "/admin/release?name=r1011").find("current r1011"), std::string::npos);
    auto started = std::chrono::steady_clock::now();
    RunResult whole = Run(installed / "package");
    ASSERT_EQ(whole.GameVersion(), "1.0.1011") << whole.log;
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    uintmax_t used = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Data()))
        if (entry.is_regular_file()) used += entry.file_size() + 4096;

    fs::remove_all(Data());
    fs::create_directories(Data());
    const uintmax_t capacity = 4 * used + (1 << 20);
    const std::string options = "size=" + std::to_string(capacity / 1024) + "k";
    if (mount("tmpfs", Data().c_str(), "tmpfs", 0, options.c_str()) != 0)
        GTEST_SKIP() << "no tmpfs here (" << std::strerror(errno) << "): the full-disk runs need one";
    struct Unmount {
        fs::path at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{Data()};

    // 1.0.1010 installed, and exactly `free` bytes left beside it.
    auto prepare = [&](uintmax_t free) {
        for (const auto& entry : fs::directory_iterator(Data())) fs::remove_all(entry.path());
        for (const auto& entry : fs::directory_iterator(base))
            fs::copy(entry.path(), Data() / entry.path().filename(), fs::copy_options::recursive);
        struct statvfs disk {};
        ASSERT_EQ(statvfs(Data().c_str(), &disk), 0);
        const uintmax_t available = static_cast<uintmax_t>(disk.f_bavail) * disk.f_frsize;
        ASSERT_GT(available, free);
        std::ofstream(Data() / "filler", std::ios::binary) << std::string(available - free, 'f');
    };
    auto boot = [&](const std::vector<std::string>& args, std::chrono::microseconds killAfter) {
        Child victim(args, dir_ / "victim.log");
        if (killAfter.count() >= 0) {
            std::this_thread::sleep_for(killAfter);
            victim.Kill(SIGKILL);
        } else {
            victim.Wait();
        }
        return victim.Output();
    };
    std::vector<std::string> updating = RunArgs(installed / "package", Gateway(), {});
    *(std::find(updating.begin(), updating.end(), "--seconds") + 1) = "8";
    std::vector<std::string> offline = RunArgs(installed / "package", "https://127.0.0.1:1/api/ver/get2", {});
    *(std::find(offline.begin(), offline.end(), "--seconds") + 1) = "8";
    std::map<std::string, int> outcomes;
    // The boot after an update run: one whole release, nothing mixed.
    auto expectOneRelease = [&] {
        RunResult result{0, boot(offline, std::chrono::microseconds(-1))};
        const std::string version = result.GameVersion();
        ASSERT_TRUE(version == "1.0.1010" || version == "1.0.1011") << result.log;
        ASSERT_EQ(result.Has("hello from demo.greeting 1011"), version == "1.0.1011")
            << "the version and the content disagree\n"
            << result.log;
        ASSERT_TRUE(result.Has("hello from demo.greeting 1010") || version == "1.0.1011") << result.log;
        auto bad = BadInstalledFiles(Data());
        ASSERT_TRUE(bad.empty()) << "installed files not matching the manifest: " << bad.front() << "\n" << result.log;
        ++outcomes[version];
    };

    // The least free space with which the update completes, to a page.
    uintmax_t fails = 0, completes = capacity - 2 * used;
    while (completes - fails > 4096) {
        const uintmax_t free = (fails + completes) / 2 / 4096 * 4096;
        SCOPED_TRACE("uninterrupted with " + std::to_string(free) + " bytes free");
        prepare(free);
        const bool done = boot(updating, std::chrono::microseconds(-1)).find("all update done") != std::string::npos;
        (done ? completes : fails) = free;
        expectOneRelease();
        if (HasFatalFailure()) return;
    }
    // Out of space at the last writes the update makes.
    for (uintmax_t pages = 1; pages <= 6 && pages * 4096 <= completes; ++pages) {
        SCOPED_TRACE("uninterrupted, " + std::to_string(pages) + " pages short");
        prepare(completes - pages * 4096);
        boot(updating, std::chrono::microseconds(-1));
        expectOneRelease();
        if (HasFatalFailure()) return;
    }
    // And killed at random instants with about that much free.
    std::mt19937 random(2027);
    const int kills = std::max(1, Kills() / 3);
    for (int i = 0; i < kills; ++i) {
        const uintmax_t free = std::max<uintmax_t>(completes, 16 * 4096) - 16 * 4096 + random() % 24 * 4096;
        const auto delay = std::chrono::microseconds(random() % (span.count() + 1));
        SCOPED_TRACE("kill " + std::to_string(i) + " with " + std::to_string(free) + " bytes free after " +
                     std::to_string(delay.count()) + " us");
        prepare(free);
        boot(updating, delay);
        expectOneRelease();
        if (HasFatalFailure()) return;
    }
    const std::string report = "full-disk update: needs " + std::to_string(completes / 1024) + " KiB free; " +
                               std::to_string(kills) + " kills and 6 runs short of space: old 1.0.1010 " +
                               std::to_string(outcomes["1.0.1010"]) + ", new 1.0.1011 " +
                               std::to_string(outcomes["1.0.1011"]) + " boots";
    std::printf("%s\n", report.c_str());
    if (const char* file = std::getenv("SALVO_CRASH_REPORT")) std::ofstream(file, std::ios::app) << report << "\n";
}

}  // namespace
}  // namespace e2e
