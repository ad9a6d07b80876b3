// A package that trusts keys installs only signed remote manifests, and checks
// each entry's SHA-256 when the signed manifest gives one.
#include "update/release_trust.h"
#include "updater_fixture.h"
#include "util/release_signature.h"
#include "util/sha256.h"

namespace updater_test {
namespace {

class SignedUpdateTest : public UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        key = *release_signature::Generate();
        InstallLocal("lua/main.lua", "old main");
    }
    // Publishes the manifest; its signature in the record, beside it, or nowhere.
    enum class Signature { InRecord, Beside, None };
    void PublishSigned(const M::XManifestInfo& remote, Signature where) {
        const std::string text = remote.ToJson();
        const std::string signature = *release_signature::Sign(key.privatePem, text);
        const std::string manifest = "res/android/manifest." + std::to_string(Crc(text));
        site.Write(manifest, text);
        if (where == Signature::Beside) site.Write(manifest + ".sig", signature + "\n");
        PublishGateway(kMain, kSub + 1, Crc(text),
                       where == Signature::InRecord ? ",\"ManifestSignature\":\"" + signature + "\"" : "");
    }
    bool Installed() { return ReadFile(data / "lua/main.lua") == "new main"; }

    release_signature::KeyPair key;
};

struct TrustCase {
    const char* name;
    const char* setting;  // "KEY" stands for the studio's public key; nullptr: no setting
    bool beside;          // the signature beside the manifest instead of in the record
    bool installed;
    const char* logged;
};

class TrustTest : public SignedUpdateTest, public ::testing::WithParamInterface<TrustCase> {};

TEST_P(TrustTest, InstallsOnlyWhatATrustedKeySigned) {
    const TrustCase& c = GetParam();
    if (c.setting) {
        std::string setting = c.setting;
        if (size_t at = setting.find("KEY"); at != std::string::npos) setting.replace(at, 3, key.publicKey);
        AppSettings::Override(release_trust::kPublicKeysSetting, setting);
    }
    M::XManifestInfo remote = M::XManifestInfo::Init();
    remote.files.push_back(PublishFile("lua/main.lua", "new main"));
    PublishSigned(remote, c.beside ? Signature::Beside : Signature::InRecord);
    ASSERT_TRUE(RunUpdate());
    EXPECT_EQ(Installed(), c.installed);
    EXPECT_EQ(RecordedVersion(), kMain * 10000 + kSub + (c.installed ? 1 : 0));
    if (*c.logged) {
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
    EXPECT_TRUE(Updater::success());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrustTest,
    ::testing::Values(
        TrustCase{"NoSetting", nullptr, false, true, ""},
        TrustCase{"KeyList", "[\"KEY\"]", false, true, ""},
        TrustCase{"OneKeyBesideTheManifest", "KEY", true, true, ""},
        TrustCase{"NextKeyAndCurrentKey", "[\"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=\",\"KEY\"]", false, true, ""},
        TrustCase{"OtherKey", "[\"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=\"]", false, false,
                  "manifest signature wrong"},
        // A damaged setting trusts nothing rather than switching the check off.
        TrustCase{"DamagedKey", "[\"not a key\"]", false, false, "is not an Ed25519 public key"},
        TrustCase{"EmptyList", "[]", false, false, "manifest signature wrong"},
        TrustCase{"NotAList", "[\"KEY\"", false, false, "manifest signature wrong"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignedUpdateTest, MissingSignatureIsOneErrorLineAndNothingIsFetched) {
    AppSettings::Override(release_trust::kPublicKeysSetting, key.publicKey);
    M::XManifestInfo remote = M::XManifestInfo::Init();
    remote.files.push_back(PublishFile("lua/main.lua", "new main"));
    PublishSigned(remote, Signature::None);
    ASSERT_TRUE(RunUpdate());
    EXPECT_FALSE(Installed());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("manifest signature missing; release refused"), std::string::npos);
    EXPECT_EQ(server->RequestCount(ServerPath(*remote.files[0])), 0);
}

// The signed manifest's SHA-256 is checked for plain and unpacked entries:
// a file whose CRC-32 fits but whose digest does not is never installed.
TEST_F(SignedUpdateTest, EntryDigestDecidesForPlainAndZipEntries) {
    AppSettings::Override(release_trust::kPublicKeysSetting, key.publicKey);
    for (bool zip : {false, true}) {
        for (bool right : {false, true}) {
            SCOPED_TRACE(std::string(zip ? "zip" : "plain") + (right ? ", right digest" : ", wrong digest"));
            const std::string content = std::string("new main ") + (zip ? "z" : "p");
            M::XManifestInfo remote = M::XManifestInfo::Init();
            remote.files.push_back(PublishFile("lua/main.lua", content, zip));
            remote.files[0]->sha256 = sha256::Hex(right ? content : content + "!");
            PublishSigned(remote, Signature::InRecord);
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
            }
            log.Clear();
        }
    }
}

}  // namespace
}  // namespace updater_test
