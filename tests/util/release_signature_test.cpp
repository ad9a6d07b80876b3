// Ed25519 release signatures and SHA-256 digests: what verifies, what does not.
#include <gtest/gtest.h>

#include "support/test_env.h"
#include "util/release_signature.h"
#include "util/sha256.h"

namespace {

namespace rs = release_signature;

TEST(ReleaseSignature, SignsAndVerifiesOnlyTheSignedBytesWithTheSigningKey) {
    auto studio = rs::Generate();
    auto other = rs::Generate();
    ASSERT_TRUE(studio && other);
    EXPECT_EQ(studio->publicKey.size(), 44u);
    EXPECT_EQ(*rs::PublicKeyOf(studio->privatePem), studio->publicKey);
    const std::string manifest = R"({"packs":[],"files":[]})";
    auto signature = rs::Sign(studio->privatePem, manifest);
    ASSERT_TRUE(signature);
    EXPECT_EQ(signature->size(), 88u);
    EXPECT_TRUE(rs::Verify(studio->publicKey, manifest, *signature));

    std::string flipped = manifest;
    flipped[3] ^= 1;
    std::string otherSignature = *signature;
    otherSignature[10] = otherSignature[10] == 'A' ? 'B' : 'A';
    struct Case {
        const char* name;
        std::string key, message, signature;
    } cases[] = {
        {"one bit of the manifest", studio->publicKey, flipped, *signature},
        {"a byte more", studio->publicKey, manifest + " ", *signature},
        {"another key", other->publicKey, manifest, *signature},
        {"a changed signature", studio->publicKey, manifest, otherSignature},
        {"no signature", studio->publicKey, manifest, ""},
        {"not Base64", studio->publicKey, manifest, "%%%"},
        {"a short signature", studio->publicKey, manifest, signature->substr(0, 44)},
        {"a key that is no key", "AAAA", manifest, *signature},
        {"no key", "", manifest, *signature},
    };
    for (const Case& c : cases) EXPECT_FALSE(rs::Verify(c.key, c.message, c.signature)) << c.name;

    // Rotation: any trusted key will do.
    EXPECT_TRUE(rs::VerifyAny({other->publicKey, studio->publicKey}, manifest, *signature));
    EXPECT_FALSE(rs::VerifyAny({other->publicKey}, manifest, *signature));
    EXPECT_FALSE(rs::VerifyAny({}, manifest, *signature));
}

TEST(ReleaseSignature, RefusesKeysThatAreNotEd25519PrivateKeys) {
    for (const char* pem : {"", "not a key", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"}) {
        EXPECT_FALSE(rs::Sign(pem, "x")) << pem;
        EXPECT_FALSE(rs::PublicKeyOf(pem)) << pem;
    }
}

TEST(Sha256, DigestsOfBytesAndFiles) {
    EXPECT_EQ(sha256::Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256::Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    testing_support::TempDir dir;
    std::string big(200000, 'x');
    dir.Write("big", big);
    EXPECT_EQ(sha256::OfFile((dir / "big").string()), sha256::Hex(big));
    EXPECT_EQ(sha256::OfFile((dir / "missing").string()), std::nullopt);
}

}  // namespace
