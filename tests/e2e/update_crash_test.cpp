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

}  // namespace
}  // namespace e2e
