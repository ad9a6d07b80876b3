// A package built to trust keys takes a version record only with a release
// statement one of them signed for exactly that version, installs only the
// manifest the statement names, and every entry by its SHA-256. The settings
// add and remove no key.
#include <chrono>

#include "core/build_keys.h"
#include "update/entry_digest.h"
#include "update/release_record.h"
#include "update/release_trust.h"
#include "updater_fixture.h"
#include "util/release_signature.h"
#include "util/release_statement.h"
#include "util/sha256.h"

namespace updater_test {
namespace {

constexpr const char* kForeignKey = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// How the published record's statement is spoiled.
struct Statement {
    bool present = true;
    bool signedByStudio = true;      // else by another key
    int32_t claimedSub = -1;         // the record claims this sub version; -1: the statement's own
    std::optional<int64_t> expires;  // seconds from now
    bool otherManifest = false;      // names other manifest bytes
    std::string platform = "android";
};

Statement Spoiled(void (*edit)(Statement&)) {
    Statement how;
    edit(how);
    return how;
}

class SignedUpdateTest : public UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        key = *release_signature::Generate();
        other = *release_signature::Generate();
        InstallLocal("lua/main.lua", "old main");
    }
    void TearDown() override {
        engine::Application::SetDataPath("");
        UpdaterTest::TearDown();
    }
    // The package's build constants: the keys it trusts, or the file's raw text.
    void Trust(const std::vector<std::string>& keys) { TrustText(build_keys::ToJson(keys)); }
    void TrustText(const std::string& text) {
        package.Write(build_keys::kFile, text);
        engine::Application::SetDataPath(package.str());
    }

    // Publishes version kSub + step with its statement, spoiled as told.
    void PublishSigned(const M::XManifestInfo& remote, int32_t step = 1, const Statement& how = {}) {
        const std::string text = remote.ToJson();
        site.Write("res/android/manifest." + std::to_string(Crc(text)), text);
        release_statement::Statement statement;
        statement.version = kMain * 10000 + kSub + step;
        statement.platform = how.platform;
        statement.manifestSize = text.size();
        statement.manifestSha256 = sha256::Hex(how.otherManifest ? text + " " : text);
        if (how.expires) statement.expires = Now() + *how.expires;
        const std::string statementText = statement.ToText();
        const std::string signature =
            *release_signature::Sign(how.signedByStudio ? key.privatePem : other.privatePem, statementText);
        // The two members as JSON text after a comma (the writer's open object without its brace).
        const std::string members = testing_support::Json()
                                        .Object()
                                        .Field("ReleaseStatement", statementText)
                                        .Field("StatementSignature", signature)
                                        .str()
                                        .substr(1);
        PublishGateway(kMain, how.claimedSub >= 0 ? how.claimedSub : kSub + step, Crc(text),
                       how.present ? "," + members : "");
    }
    M::XManifestInfo NewMain(const std::string& content = "new main") {
        M::XManifestInfo remote = M::XManifestInfo::Init();
        remote.files.push_back(PublishFile("lua/main.lua", content));
        remote.files[0]->sha256 = sha256::Hex(content);
        return remote;
    }
    bool Installed(const std::string& content = "new main") { return ReadFile(data / "lua/main.lua") == content; }

    TempDir package;
    release_signature::KeyPair key;
    release_signature::KeyPair other;
};

struct StatementCase {
    const char* name;
    bool trusting;  // the package trusts the studio's key
    Statement how;
    bool installed;
    const char* logged;
};

class StatementTest : public SignedUpdateTest, public ::testing::WithParamInterface<StatementCase> {};

// Whatever is wrong with the statement, the record is refused with one error
// line before any of its fields is used, and the game boots on what it has.
TEST_P(StatementTest, TheRecordIsTakenOnlyWithItsStatement) {
    const StatementCase& c = GetParam();
    if (c.trusting) Trust({key.publicKey});
    PublishSigned(NewMain(), 1, c.how);
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(Installed(), c.installed);
    EXPECT_EQ(RecordedVersion(), kMain * 10000 + kSub + (c.installed ? 1 : 0));
    EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    if (!c.installed) {
        EXPECT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(server->RequestCount(ServerPath(*NewMain().files[0])), 0);
    }
    EXPECT_TRUE(Updater::success());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatementTest,
    ::testing::Values(StatementCase{"Signed", true, {}, true, "release statement of version 1.0.1010 verified"},
                      StatementCase{"UnsignedPackageIgnoresIt", false, Spoiled([](Statement& s) { s.present = false; }),
                                    true, "all update done"},
                      StatementCase{"Missing", true, Spoiled([](Statement& s) { s.present = false; }), false,
                                    "refused: no release statement"},
                      StatementCase{"ForeignKey", true, Spoiled([](Statement& s) { s.signedByStudio = false; }), false,
                                    "release statement signature wrong"},
                      // The studio's release served under a newer version: rollback and freeze.
                      StatementCase{"ReplayedAsNewer", true, Spoiled([](Statement& s) { s.claimedSub = kSub + 3; }),
                                    false, "its release statement is for version 1.0.1010"},
                      StatementCase{"ReplayedAsFrozen", true, Spoiled([](Statement& s) { s.claimedSub = 9999; }), false,
                                    "its release statement is for version 1.0.1010"},
                      StatementCase{"Expired", true, Spoiled([](Statement& s) { s.expires = -60; }), false,
                                    "its release statement expired"},
                      StatementCase{"NotYetExpired", true, Spoiled([](Statement& s) { s.expires = 3600; }), true,
                                    "all update done"},
                      // The same studio's release for another platform.
                      StatementCase{"OtherPlatform", true, Spoiled([](Statement& s) { s.platform = "ios"; }), false,
                                    "its release statement is for the platform ios, not android"},
                      StatementCase{"OtherManifest", true, Spoiled([](Statement& s) { s.otherManifest = true; }), false,
                                    "manifest is not the one the release statement names; release refused"}),
    [](const auto& info) { return std::string(info.param.name); });

// The keys are the package's: settings add none and remove none, however
// they are written, and a damaged key file trusts nothing.
TEST_F(SignedUpdateTest, SettingsNeitherAddNorRemoveKeys) {
    struct Case {
        const char* setting;
        bool byStudio;
    };
    for (const Case c : {Case{"[\"KEY\",]", true}, Case{"{\"k\":\"KEY\"}", false}, Case{"null", true},
                         Case{"[\"OTHER\"]", false}, Case{"[]", true}}) {
        std::string setting = c.setting;
        if (size_t at = setting.find("KEY"); at != std::string::npos) setting.replace(at, 3, key.publicKey);
        if (size_t at = setting.find("OTHER"); at != std::string::npos) setting.replace(at, 5, other.publicKey);
        SCOPED_TRACE(setting + (c.byStudio ? " (studio's release)" : " (foreign release)"));
        AppSettings::Override(release_trust::kPublicKeysSetting, setting);
        AppSettings::Override("update.PublicKeys", setting);  // misspelt: no different
        Trust({key.publicKey});
        PublishSigned(NewMain(), 1, c.byStudio ? Statement{} : Spoiled([](Statement& s) { s.signedByStudio = false; }));
        ASSERT_TRUE(RunUpdate());
        EXPECT_EQ(Installed(), c.byStudio);
        EXPECT_TRUE(log.Contains("setting update.publicKeys is ignored"));
        // Back to the old version for the next case.
        NextStart();
        PrefsHelper::SetInt("Version", GameVersion::code);
        PrefsHelper::Save();
        local = M::XManifestInfo::Init();
        InstallLocal("lua/main.lua", "old main");
        fs::remove_all(data / "update_previous");
        fs::remove(data / "release.json");
        PrefsHelper::SetInt(release_trust::kSeenVersionPreference, 0);
        log.Clear();
    }
    for (const char* damaged : {"", "{", "{\"trustedKeys\": null}", "{\"TrustedKeys\": []}", "[\"x\"]"}) {
        SCOPED_TRACE(damaged);
        TrustText(damaged);
        PublishSigned(NewMain());
        ASSERT_TRUE(RunUpdate());
        EXPECT_FALSE(Installed());
        EXPECT_TRUE(log.Contains("not a list of trusted keys; no release is trusted"));
        log.Clear();
    }
}

// Once a newer version's statement verified, an older one (still newer than
// what is installed) is not taken: the device does not go back to it.
TEST_F(SignedUpdateTest, AVersionOlderThanOneSeenIsRefused) {
    Trust({key.publicKey});
    PublishSigned(NewMain(), 2);
    site.Write(ServerPath(*NewMain().files[0]), "cut");  // seen, not installed
    ASSERT_TRUE(RunUpdate());
    EXPECT_FALSE(Installed());
    EXPECT_EQ(release_trust::SeenVersion(), kMain * 10000 + kSub + 2);

    NextStart();
    PublishSigned(NewMain(), 1);
    ASSERT_TRUE(RunUpdate());
    EXPECT_FALSE(Installed());
    EXPECT_TRUE(log.Contains("refused: version 1.0.1011 was offered before"));

    NextStart();
    PublishSigned(NewMain(), 2);
    ASSERT_TRUE(RunUpdate());
    EXPECT_TRUE(Installed());
}

// With trusted keys, every entry carries its digest: a release with one entry
// without it is refused whole, and the digest check refuses such an entry
// wherever it comes from (the background download too).
TEST_F(SignedUpdateTest, EntriesWithoutADigestAreRefusedWhenThePackageTrustsKeys) {
    Trust({key.publicKey});
    M::XManifestInfo remote = NewMain();
    remote.packs.push_back(PublishPack("extra", "background pack"));
    remote.packs[0]->packageType = M::PackageType::Package1;
    PublishSigned(remote);
    ASSERT_TRUE(RunUpdate());
    EXPECT_FALSE(Installed());
    EXPECT_TRUE(log.Contains("1 entries of the release carry no sha256 (the first: extra); release refused"));

    data.Write("plain", "bytes");
    auto entry = PublishFile("plain", "bytes");
    bool matches = true;
    engine::Coroutine check =
        CoroutineHelper::Run([](const M::Entry& e, std::string path, bool& out) -> engine::Task<> {
            out = co_await CheckEntryDigest(e, path, "Test");
        }(*entry, (data / "plain").string(), matches));
    while (check.IsRunning()) Frame();
    EXPECT_FALSE(matches);
    EXPECT_TRUE(log.Contains("Test: plain has no sha256; refused"));
}

// The signed manifest's SHA-256 is checked for plain and unpacked entries:
// a file whose CRC-32 fits but whose digest does not is never installed.
TEST_F(SignedUpdateTest, EntryDigestDecidesForPlainAndZipEntries) {
    Trust({key.publicKey});
    for (bool zip : {false, true}) {
        for (bool right : {false, true}) {
            SCOPED_TRACE(std::string(zip ? "zip" : "plain") + (right ? ", right digest" : ", wrong digest"));
            const std::string content = std::string("new main ") + (zip ? "z" : "p");
            M::XManifestInfo remote = M::XManifestInfo::Init();
            remote.files.push_back(PublishFile("lua/main.lua", content, zip));
            remote.files[0]->sha256 = sha256::Hex(right ? content : content + "!");
            PublishSigned(remote);
            XManifest::Instance().Reset();
            XLoader::Clear();
            ASSERT_TRUE(RunUpdate());
            EXPECT_EQ(ReadFile(data / "lua/main.lua"), right ? content : "old main");
            EXPECT_EQ(log.Contains("lua/main.lua sha256 error"), !right);
            if (right) {
                // Back to the old version for the next case.
                PrefsHelper::SetInt("Version", GameVersion::code);
                PrefsHelper::Save();
                local = M::XManifestInfo::Init();
                InstallLocal("lua/main.lua", "old main");
                fs::remove_all(data / "update_previous");
                fs::remove(data / "release.json");
            }
            log.Clear();
        }
    }
}

}  // namespace
}  // namespace updater_test
