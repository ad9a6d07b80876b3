// Signed releases end to end: salvo-pack makes the key, signs the release
// statement and builds a package that trusts the key; salvo-serve serves the
// release (also replayed under a newer version), and `salvo run` installs only
// what the studio signed for exactly the version offered. A release whose
// entry module fails, or never returns, is taken back after two boots and not
// installed again; the next good one is.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "e2e/e2e_world.h"
#include "util/crc32.h"
#include "util/ghelper.h"

namespace e2e {
namespace {

uint32_t Crc(const std::string& bytes) {
    return Crc32::Compute(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Replaces the last four bytes of `bytes` so that its CRC-32 becomes `target`:
// what anyone who can write to the content server can do to a file.
std::string ForgeCrc(std::string bytes, uint32_t target) {
    uint32_t table[256];
    uint8_t byTopByte[256];
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
        byTopByte[c >> 24] = static_cast<uint8_t>(i);
    }
    bytes.resize(bytes.size() - 4);
    const uint32_t state = ~Crc(bytes);
    uint32_t reg = ~target;
    for (int k = 0; k < 4; ++k) {
        const uint8_t index = byTopByte[reg >> 24];
        reg = ((reg ^ table[index]) << 8) | index;
    }
    reg ^= state;
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((reg >> (8 * k)) & 0xFF));
    return bytes;
}

struct Keys {
    fs::path privateKey;
    std::string publicKey;
    fs::path publicFile;
};

class SignedReleaseTest : public World {
protected:
    Keys Keygen(const std::string& name) {
        fs::path dir = dir_ / name;
        Child keygen({Bin("salvo-pack").string(), "--keygen", dir.string()}, dir_ / (name + ".log"));
        EXPECT_EQ(keygen.Wait(), 0) << keygen.Output();
        std::string key = ReadFile(dir / "release.pub");
        while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
        return {dir / "release.key", key, dir / "release.pub"};
    }
    // The installed package, built to trust these keys (and signed with the last).
    fs::path PackTrusting(const std::string& version, const std::vector<Keys>& keys) {
        std::vector<std::string> args;
        for (const Keys& k : keys) args.insert(args.end(), {"--trust", k.publicFile.string()});
        args.insert(args.end(), {"--sign", keys.back().privateKey.string()});
        return Pack(version, {}, args);
    }
    fs::path PackSigned(const std::string& version, const std::vector<ProjectEdit>& edits, const Keys& keys) {
        return Pack(version, edits, {"--sign", keys.privateKey.string()});
    }

public:
    // The release's version record, edited.
    static void EditRecord(const fs::path& release, const std::function<void(rapidjson::Document&)>& edit) {
        rapidjson::Document doc;
        doc.Parse(ReadFile(release / "version.json"));
        edit(doc);
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        std::ofstream(release / "version.json", std::ios::binary | std::ios::trunc) << buffer.GetString();
    }
    static uint32_t ManifestCrc(const fs::path& release) {
        rapidjson::Document doc;
        doc.Parse(ReadFile(release / "version.json"));
        return doc["ManifestChecksumGroup"]["android"].GetUint();
    }
    static fs::path RemoteManifest(const fs::path& release) {
        return release / "android" / ("manifest." + std::to_string(ManifestCrc(release)));
    }
    // The served name of the Lua module main.
    static std::string MainFileName(const fs::path& release) {
        rapidjson::Document doc;
        doc.Parse(ReadFile(RemoteManifest(release)));
        const std::string name = "files/" + GHelper::Md5Sum("main");
        for (const auto& f : doc["files"].GetArray())
            if (f["name"].GetString() == name) return name + "." + std::to_string(f["checksum"].GetUint());
        return "";
    }

protected:
    // Nothing of the release reached the data folder: the package's content runs.
    void ExpectNothingInstalled(const RunResult& run) {
        EXPECT_EQ(run.GameVersion(), "1.0.1009") << run.log;
        EXPECT_FALSE(run.Has("UpdateResource: all update done")) << run.log;
        EXPECT_FALSE(fs::exists(Data() / "manifest"));
        EXPECT_FALSE(run.Has("hello from demo.greeting 1010")) << run.log;
    }
};

TEST_F(SignedReleaseTest, SignedReleaseInstallsWithEitherTrustedKeyAndTheSignatureIsServed) {
    const Keys current = Keygen("current");
    const Keys next = Keygen("next");
    // A package in the middle of a key rotation trusts the next key and the current one.
    fs::path installed = PackTrusting("1.0.1009", {next, current});
    fs::path release = PackSigned("1.0.1010", ContentChanges("1010"), current);
    // For older games the manifest's signature is still there, beside it and in the record.
    ASSERT_TRUE(fs::exists(RemoteManifest(release / "release").string() + ".sig"));
    Serve({"r1010=" + (release / "release").string()});

    // A key in the settings changes nothing.
    RunResult run = Run(installed / "package", {"--set", "update.publicKeys=[]"});
    EXPECT_EQ(run.GameVersion(), "1.0.1010") << run.log;
    EXPECT_TRUE(run.Has("hello from demo.greeting 1010")) << run.log;
    EXPECT_TRUE(run.Has("release statement of version 1.0.1010 verified")) << run.log;
    EXPECT_TRUE(run.Has("setting update.publicKeys is ignored")) << run.log;
    // The statement came with the record: no request beyond the unsigned update's.
    EXPECT_EQ(RequestCount(".sig"), 0);
    // The scripts confirmed the release: nothing of the old one is kept.
    EXPECT_FALSE(fs::exists(Data() / "update_previous"));
}

struct Refusal {
    const char* name;
    const char* logged;
    // Changes the served release as an attacker with write access to the server would.
    void (*tamper)(const fs::path& release);
};

class SignedRefusalTest : public SignedReleaseTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SignedRefusalTest, RefusedWithOneErrorLineAndNothingInstalled) {
    const Keys keys = Keygen("studio");
    fs::path installed = PackTrusting("1.0.1009", {keys});
    fs::path release = PackSigned("1.0.1010", ContentChanges("1010"), keys);
    GetParam().tamper(release / "release");
    Serve({"r1010=" + (release / "release").string()});

    RunResult run = Run(installed / "package");
    EXPECT_TRUE(run.Has(GetParam().logged)) << run.log;
    ExpectNothingInstalled(run);

    // The same release to a package that trusts no key: as before, CRC-32 only.
    if (std::string(GetParam().name) == "MissingStatement") {
        RunResult unsigned_ = Run(Pack("1.0.1009") / "package");
        EXPECT_EQ(unsigned_.GameVersion(), "1.0.1010") << unsigned_.log;
    }
}

void TamperManifest(const fs::path& release) {
    // Main now names a file of the attacker's; the manifest's CRC is made to fit.
    const fs::path manifest = SignedReleaseTest::RemoteManifest(release);
    std::string text = ReadFile(manifest);
    const std::string main = SignedReleaseTest::MainFileName(release);
    const std::string crc = main.substr(main.rfind('.') + 1);
    const std::string evil = "print('[main] GameVersion 6.6.6')\n";
    text.replace(text.find(crc), crc.size(), std::to_string(Crc(evil)));
    std::ofstream(release / "android" / (main.substr(0, main.rfind('.')) + "." + std::to_string(Crc(evil))),
                  std::ios::binary) << evil;
    std::ofstream(release / "android" / ("manifest." + std::to_string(Crc(text))), std::ios::binary) << text;
    SignedReleaseTest::EditRecord(release, [&](rapidjson::Document& doc) {
        doc["ManifestChecksumGroup"]["android"].SetUint(Crc(text));
    });
}

void ForgeFile(const fs::path& release) {
    // Same size, same CRC-32, the attacker's script.
    const fs::path main = release / "android" / SignedReleaseTest::MainFileName(release);
    const std::string original = ReadFile(main);
    std::string evil = "print('[main] GameVersion 6.6.6') --";
    evil.resize(original.size(), ' ');
    std::ofstream(main, std::ios::binary | std::ios::trunc) << ForgeCrc(evil, Crc(original));
}

void DropStatement(const fs::path& release) {
    SignedReleaseTest::EditRecord(release, [](rapidjson::Document& doc) {
        doc.RemoveMember("ReleaseStatement");
        doc.RemoveMember("StatementSignature");
    });
}

void SignWithAnotherKey(const fs::path& release) {
    // A valid signature, by a key the package does not trust: the signature of another release.
    SignedReleaseTest::EditRecord(release, [](rapidjson::Document& doc) {
        doc["StatementSignature"].SetString(
            "1ZpuI5ww/LZFPCJqLAnzX1QpTWqPDugXGOIF/2+XRqNf4r8XxBexJ+hWx+Y9yeqRflb8wc3AAAte0pAKq/94CA==");
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignedRefusalTest,
    ::testing::Values(Refusal{"TamperedManifest",
                              "manifest is not the one the release statement names; release refused", TamperManifest},
                      Refusal{"ForgedCrcFile", "sha256 error", ForgeFile},
                      Refusal{"MissingStatement", "version 1.0.1010 refused: no release statement", DropStatement},
                      Refusal{"ForeignSignature", "version 1.0.1010 refused: release statement signature wrong",
                              SignWithAnotherKey}),
    [](const auto& info) { return std::string(info.param.name); });

// 1.0.1010 raises in main: it is taken back after two boots, not installed
// again while the gateway offers it, and 1.0.1011 then installs.
TEST_F(SignedReleaseTest, ReleaseWhoseMainRaisesIsRolledBackAndTheNextGoodOneInstalls) {
    const Keys keys = Keygen("studio");
    const std::vector<std::string> trust;
    fs::path installed = PackTrusting("1.0.1009", {keys});
    auto broken = ContentChanges("1010");
    broken.push_back({"Code/Lua/main.lua", "print(string.format(", "error('broken release')\nprint(string.format("});
    fs::path bad = PackSigned("1.0.1010", broken, keys);
    fs::path good = PackSigned("1.0.1011", ContentChanges("1011"), keys);
    Serve({"r1010=" + (bad / "release").string()});

    RunResult first = Run(installed / "package", trust, "", 8);
    EXPECT_TRUE(first.Has("UpdateResource: all update done")) << first.log;
    EXPECT_TRUE(first.Has("broken release")) << first.log;
    EXPECT_TRUE(first.Has("raised (1 of 2)")) << first.log;
    EXPECT_EQ(first.GameVersion(), "");
    EXPECT_TRUE(fs::exists(Data() / "update_previous"));

    // The second failure returns to 1.0.1009 at once, and the game restarts on it.
    RunResult second = Run(installed / "package", trust);
    EXPECT_TRUE(second.Has("raised (2 of 2)")) << second.log;
    EXPECT_TRUE(second.Has("returning to version 1.0.1009")) << second.log;
    EXPECT_EQ(second.GameVersion(), "1.0.1009") << second.log;
    EXPECT_TRUE(second.Has("[main] hello from demo.greeting")) << second.log;
    EXPECT_FALSE(second.Has("hello from demo.greeting 1010")) << second.log;
    EXPECT_FALSE(fs::exists(Data() / "update_previous"));

    RunResult third = Run(installed / "package", trust);
    EXPECT_TRUE(third.Has("it is not installed again")) << third.log;
    EXPECT_EQ(third.GameVersion(), "1.0.1009") << third.log;
    EXPECT_EQ(RequestCount("/manifest."), 1);  // the bad release is not fetched again

    Serve({"r1011=" + (good / "release").string()});
    RunResult fourth = Run(installed / "package", trust);
    EXPECT_EQ(fourth.GameVersion(), "1.0.1011") << fourth.log;
    EXPECT_TRUE(fourth.Has("hello from demo.greeting 1011")) << fourth.log;
}

// The studio's signed release, replayed by whoever answers in the gateway's
// place under a newer version, is refused: it can neither take a device back
// to its code nor freeze it on a version no genuine release passes. The
// broken release is not marked bad either, so the genuine next one installs.
TEST_F(SignedReleaseTest, AnOlderReleaseReplayedUnderANewerVersionIsRefused) {
    const Keys keys = Keygen("studio");
    fs::path installed = PackTrusting("1.0.1009", {keys});
    auto broken = ContentChanges("1010");
    broken.push_back({"Code/Lua/main.lua", "print(string.format(", "error('broken release')\nprint(string.format("});
    fs::path old = PackSigned("1.0.1010", broken, keys);
    fs::path current = PackSigned("1.0.1011", ContentChanges("1011"), keys);
    fs::path next = PackSigned("1.0.1012", ContentChanges("1012"), keys);

    Serve({"r1011=" + (current / "release").string()});
    ASSERT_EQ(Run(installed / "package").GameVersion(), "1.0.1011");

    for (const char* claimed : {"1.0.1012", "1.0.9999"}) {
        SCOPED_TRACE(claimed);
        Serve({"r1010=" + (old / "release").string()}, {"--claim-version", claimed});
        RunResult replayed = Run(installed / "package");
        EXPECT_TRUE(
            replayed.Has(std::string("version ") + claimed + " refused: its release statement is for version 1.0.1010"))
            << replayed.log;
        EXPECT_EQ(replayed.GameVersion(), "1.0.1011") << replayed.log;
        EXPECT_TRUE(replayed.Has("hello from demo.greeting 1011")) << replayed.log;
        EXPECT_FALSE(replayed.Has("broken release")) << replayed.log;
        EXPECT_EQ(RequestCount("/manifest."), 0);
    }

    Serve({"r1012=" + (next / "release").string()});
    RunResult genuine = Run(installed / "package");
    EXPECT_EQ(genuine.GameVersion(), "1.0.1012") << genuine.log;
    EXPECT_TRUE(genuine.Has("hello from demo.greeting 1012")) << genuine.log;
}

// A main that never returns (it exits, crashes the process, or loops until
// the player or the system ends it) is counted before it runs: after two such
// boots the next start returns to the kept version.
struct NeverReturns {
    const char* name;
    const char* code;  // put before main's first line
    bool loops;        // the test ends the process once main runs
};

class NeverReturnsTest : public SignedReleaseTest, public ::testing::WithParamInterface<NeverReturns> {
protected:
    // A boot killed with SIGKILL once main is running, as a watchdog or the player would.
    RunResult BootKilledInMain(const fs::path& package) {
        Child salvo({Bin("salvo").string(), "run", "--package", package.string(), "--data", Data().string(),
                     "--gateway", Gateway(), "--ca-file", CaFile().string(), "--seconds", "25"},
                    dir_ / "looping.log");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (salvo.Output().find("[Game] require 'main'") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        salvo.Kill(SIGKILL);
        return {128 + SIGKILL, salvo.Output()};
    }
};

TEST_P(NeverReturnsTest, TheReleaseIsTakenBackAfterTwoBoots) {
    const Keys keys = Keygen("studio");
    fs::path installed = PackTrusting("1.0.1009", {keys});
    auto failing = ContentChanges("1010");
    failing.push_back(
        {"Code/Lua/main.lua", "print(string.format(", std::string(GetParam().code) + "\nprint(string.format("});
    fs::path bad = PackSigned("1.0.1010", failing, keys);
    Serve({"r1010=" + (bad / "release").string()});

    for (int boot = 1; boot <= 2; ++boot) {
        RunResult run = GetParam().loops ? BootKilledInMain(installed / "package") : Run(installed / "package");
        EXPECT_NE(run.status, 0) << run.log;
        EXPECT_TRUE(run.Has("boot " + std::to_string(boot) + " of 2 before it is taken back")) << run.log;
        EXPECT_FALSE(run.Has("[main] GameVersion")) << run.log;
    }
    RunResult back = Run(installed / "package");
    EXPECT_TRUE(back.Has("failed to start 2 times; returning to version 1.0.1009")) << back.log;
    EXPECT_EQ(back.GameVersion(), "1.0.1009") << back.log;
    EXPECT_TRUE(back.Has("it is not installed again")) << back.log;
}

INSTANTIATE_TEST_SUITE_P(Cases, NeverReturnsTest,
                         ::testing::Values(NeverReturns{"Exits", "os.exit(3)", false},
                                           // What an out-of-memory kill looks like to the next start.
                                           NeverReturns{
                                               "Crashes",
                                               "os.execute('kill -SEGV ' .. io.open('/proc/self/stat'):read('n')) "
                                               "while true do end",
                                               false},
                                           NeverReturns{"Loops", "while true do end", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
