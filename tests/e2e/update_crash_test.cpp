// Crash consistency of the update: a `salvo run` updating from 1.0.1009 to
// 1.0.1010 is killed with SIGKILL at many instants (download, unpacking,
// install); a clean boot without a gateway then must start exactly the old
// or exactly the new version, and every file the data folder's manifest
// lists as downloaded must match its CRC-32.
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

class UpdateCrashTest : public World {};

TEST_F(UpdateCrashTest, EveryKillLeavesExactlyTheOldOrTheNewVersion) {
    const char* killsText = std::getenv("SALVO_CRASH_KILLS");
    const int kills = killsText ? std::max(1, std::atoi(killsText)) : 24;
    fs::path installed = Pack("1.0.1009");
    fs::path release = Pack("1.0.1010", ContentChanges("1010"));
    // A short delay per file widens the download window; unpacking and install follow it.
    Serve({"r1010=" + (release / "release").string()}, {"--fault", "/res/*:delay=15", "--quiet"});

    // How long an uninterrupted update takes, so the kills spread over all of it.
    auto started = std::chrono::steady_clock::now();
    RunResult whole = Run(installed / "package");
    ASSERT_EQ(whole.GameVersion(), "1.0.1010") << whole.log;
    auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

    std::printf("uninterrupted run: %lld us\n", static_cast<long long>(span.count()));
    std::map<std::string, int> outcomes;
    for (int i = 0; i < kills; ++i) {
        fs::remove_all(Data());
        // Evenly over the whole run, with a little jitter.
        auto delay = std::chrono::microseconds(span.count() * i / kills + (i * 7919) % 2000);
        {
            std::vector<std::string> args{Bin("salvo").string(), "run", "--package", (installed / "package").string(),
                                          "--data", Data().string(), "--gateway", Gateway(), "--ca-file",
                                          CaFile().string(), "--seconds", "20"};
            Child victim(args, dir_ / "victim.log");
            ASSERT_TRUE(victim.started());
            std::this_thread::sleep_for(delay);
            victim.Kill(SIGKILL);
        }
        // The clean boot: no gateway answers, so only what is on disk decides.
        std::vector<std::string> args{Bin("salvo").string(), "run", "--package", (installed / "package").string(),
                                      "--data", Data().string(), "--gateway", "https://127.0.0.1:1/api/ver/get2",
                                      "--seconds", "20"};
        Child boot(args, dir_ / "boot.log");
        int status = boot.Wait();
        std::string log = boot.Output();
        RunResult result{status, log};
        std::string version = result.GameVersion();
        bool newContent = result.Has("hello from demo.greeting 1010");
        SCOPED_TRACE("kill " + std::to_string(i) + " after " + std::to_string(delay.count()) + " us");
        ASSERT_EQ(status, 0) << log;
        ASSERT_TRUE(version == "1.0.1009" || version == "1.0.1010") << log;
        ASSERT_EQ(newContent, version == "1.0.1010") << "the version and the content disagree\n" << log;
        auto bad = BadInstalledFiles(Data());
        ASSERT_TRUE(bad.empty()) << "installed files not matching the manifest: " << bad.front();
        ++outcomes[version];
    }
    std::string report = "update crash: " + std::to_string(kills) + " kills, old 1.0.1009: " +
                         std::to_string(outcomes["1.0.1009"]) + ", new 1.0.1010: " + std::to_string(outcomes["1.0.1010"]);
    std::printf("%s\n", report.c_str());
    if (const char* file = std::getenv("SALVO_CRASH_REPORT")) std::ofstream(file) << report << "\n";
}

}  // namespace
}  // namespace e2e
