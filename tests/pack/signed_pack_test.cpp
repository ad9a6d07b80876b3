// salvo-pack's signing key and signed releases: the key pair on disk, the
// signature over the served manifest bytes in both places, a SHA-256 per
// entry, and an unsigned build that stays byte for byte what it was.
#include <sys/stat.h>

#include <rapidjson/document.h>

#include <chrono>

#include "core/build_keys.h"
#include "manifest/xmanifest.h"
#include "pack/release_keys.h"
#include "pack_fixture.h"
#include "util/ghelper.h"
#include "util/release_signature.h"
#include "util/release_statement.h"
#include "util/sha256.h"

namespace pack_test {
namespace {

using testing_support::ReadFile;

TEST_F(PackTest, KeygenWritesAnOwnerOnlyPrivateKeyAndNeverReplacesOne) {
    auto keys = pack::GenerateKeyFiles((dir / "keys").string());
    ASSERT_TRUE(keys) << keys.error();
    struct stat info{};
    ASSERT_EQ(::stat(keys->privatePath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFile(keys->publicPath), keys->publicKey + "\n");
    EXPECT_EQ(*release_signature::PublicKeyOf(*pack::ReadPrivateKey(keys->privatePath)), keys->publicKey);

    const std::string before = ReadFile(keys->privatePath);
    auto again = pack::GenerateKeyFiles((dir / "keys").string());
    ASSERT_FALSE(again);
    EXPECT_NE(again.error().find("not replaced"), std::string::npos);
    EXPECT_EQ(ReadFile(keys->privatePath), before);

    // A public key where the private one is expected is refused, and so is no file.
    EXPECT_FALSE(pack::ReadPrivateKey(keys->publicPath));
    EXPECT_FALSE(pack::ReadPrivateKey((dir / "none").string()));
}

TEST_F(PackTest, SignedReleaseCarriesTheSignatureAndADigestPerEntry) {
    ASSERT_TRUE(Build());
    const auto unsignedTree = ReadTree(out());
    auto keys = pack::GenerateKeyFiles((dir / "keys").string());
    ASSERT_TRUE(keys);
    pack::PackOptions options = Options();
    options.signKey = keys->privatePath;
    ASSERT_TRUE(pack::SalvoPack::Build(options));

    rapidjson::Document record;
    record.Parse(ReadFile(out() / "release/version.json"));
    const std::string manifestPath =
        "release/android/manifest." + std::to_string(record["ManifestChecksumGroup"]["android"].GetUint());
    const std::string manifest = ReadFile(out() / manifestPath);
    const std::string signature = record["ManifestSignature"].GetString();
    EXPECT_TRUE(release_signature::Verify(keys->publicKey, manifest, signature));
    EXPECT_EQ(ReadFile(out() / (manifestPath + ".sig")), signature + "\n");
    EXPECT_EQ(ReadFile(out() / "package/StreamingAssets/manifest"), manifest);

    // Every entry's digest is of its final content: the package copy of a Lua
    // module, the unpacked content of a ZIP-served one.
    auto info = XManifest::XManifestInfo::Parse(manifest);
    ASSERT_TRUE(info);
    for (const auto& f : info->files) {
        EXPECT_EQ(f->sha256, sha256::Hex(ReadFile(out() / ("package/Resources/" + f->name)))) << f->name;
    }
    for (const auto& p : info->packs) EXPECT_EQ(p->sha256.size(), 64u) << p->name;

    // The unsigned build has neither signature nor digests nor statement, and trusts no key.
    for (const auto& [path, content] : unsignedTree) {
        EXPECT_EQ(path.find(".sig"), std::string::npos) << path;
        EXPECT_EQ(content.find("sha256"), std::string::npos) << path;
        EXPECT_EQ(content.find("ManifestSignature"), std::string::npos) << path;
        EXPECT_EQ(content.find("ReleaseStatement"), std::string::npos) << path;
    }
    EXPECT_EQ(unsignedTree.count("package/" + std::string(build_keys::kFile)), 0u);
}

// The statement binds the version to the served manifest's exact bytes and
// size, with the expiry asked for; the package trusts the keys it was given,
// in its build constants.
TEST_F(PackTest, SignedStatementBindsVersionAndManifestAndThePackageTrustsItsKeys) {
    auto keys = pack::GenerateKeyFiles((dir / "keys").string());
    auto next = pack::GenerateKeyFiles((dir / "next").string());
    ASSERT_TRUE(keys && next);
    pack::PackOptions options = Options();
    options.version = "1.0.1010";
    options.signKey = keys->privatePath;
    options.expiresDays = 30;
    options.trustKeys = {keys->publicPath, next->publicPath};
    ASSERT_TRUE(pack::SalvoPack::Build(options));

    rapidjson::Document record;
    record.Parse(ReadFile(out() / "release/version.json"));
    const std::string manifest = ReadFile(
        out() / ("release/android/manifest." + std::to_string(record["ManifestChecksumGroup"]["android"].GetUint())));
    auto statement = release_statement::Verify({keys->publicKey}, record["ReleaseStatement"].GetString(),
                                               record["StatementSignature"].GetString());
    ASSERT_TRUE(statement) << statement.error();
    EXPECT_EQ(statement->version, 1001010);
    EXPECT_EQ(statement->platform, "android");
    EXPECT_EQ(statement->manifestSize, manifest.size());
    EXPECT_EQ(statement->manifestSha256, sha256::Hex(manifest));
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    ASSERT_TRUE(statement->expires);
    EXPECT_NEAR(static_cast<double>(*statement->expires - now), 30.0 * 86400, 120);
    EXPECT_FALSE(release_statement::Verify({next->publicKey}, record["ReleaseStatement"].GetString(),
                                           record["StatementSignature"].GetString()));

    EXPECT_EQ(ReadFile(out() / "package" / build_keys::kFile), build_keys::ToJson({keys->publicKey, next->publicKey}));
    EXPECT_EQ(ReadFile(out() / "package/settings.json").find("publicKeys"), std::string::npos);

    // Told to, it builds a trusting package with an unsigned release: the
    // digests are there all the same, for the package refuses entries without.
    options.signKey.clear();
    options.expiresDays.reset();
    options.allowUnsigned = true;
    ASSERT_TRUE(pack::SalvoPack::Build(options));
    auto info = XManifest::XManifestInfo::Parse(ReadFile(out() / "package/StreamingAssets/manifest"));
    ASSERT_TRUE(info);
    for (const auto& f : info->files) EXPECT_EQ(f->sha256.size(), 64u) << f->name;
    EXPECT_EQ(ReadFile(out() / "release/version.json").find("ReleaseStatement"), std::string::npos);
}

TEST_F(PackTest, ABadSigningKeyFailsTheBuildAndLeavesOutAlone) {
    testing_support::TempDir keys;
    keys.Write("bad.key", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
    pack::PackOptions options = Options();
    options.signKey = (keys / "bad.key").string();
    auto built = pack::SalvoPack::Build(options);
    ASSERT_FALSE(built);
    EXPECT_NE(built.error().find("bad.key"), std::string::npos) << built.error();
    EXPECT_TRUE(OutEntries().empty());
}

}  // namespace
}  // namespace pack_test
