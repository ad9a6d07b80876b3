// The release statement's text: what reads as one, what is refused, and
// that only the signing key's signature of exactly these bytes verifies.
#include "util/release_statement.h"

#include <gtest/gtest.h>

#include "util/release_signature.h"

namespace {

using release_statement::Statement;

const std::string kDigest(64, 'a');

std::string Text(const std::string& tail = "") {
    return "salvo-release 1\nversion 1001010\nplatform android\nmanifest-size 1234\nmanifest-sha256 " + kDigest + "\n" +
           tail;
}

TEST(ReleaseStatement, ReadsBackWhatItWrites) {
    Statement statement;
    statement.version = 1001010;
    statement.platform = "android";
    statement.manifestSize = 1234;
    statement.manifestSha256 = kDigest;
    EXPECT_EQ(statement.ToText(), Text());
    statement.expires = 1767225600;
    EXPECT_EQ(statement.ToText(), Text("expires 1767225600\n"));
    auto read = Statement::Parse(statement.ToText());
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->version, 1001010);
    EXPECT_EQ(read->platform, "android");
    EXPECT_EQ(read->manifestSize, 1234u);
    EXPECT_EQ(read->manifestSha256, kDigest);
    EXPECT_EQ(read->expires, 1767225600);
}

// Anything but the exact form is refused: a signed text must mean one thing.
TEST(ReleaseStatement, RefusesEveryOtherForm) {
    const std::string base = Text();
    for (const std::string& text : {
             std::string(),
             "salvo-release 2\n" + base.substr(base.find('\n') + 1),
             base.substr(0, base.size() - 1),   // last line not ended
             Text("expires 12"),                // not ended
             Text("expires 12\nexpires 13\n"),  // a line too many
             Text("note hi\n"),                 // unknown line
             Text("expires -5\n"),
             "salvo-release 1\nversion 01001010\n" + base.substr(base.find("platform")),  // leading zero
             "salvo-release 1\nversion 1001010 \n" + base.substr(base.find("platform")),  // trailing space
             "salvo-release 1\nplatform android\nversion 1001010\n" + base.substr(base.find("manifest-size")),
             "salvo-release 1\nversion 1001010\nplatform Android\n" + base.substr(base.find("manifest-size")),
             "salvo-release 1\nversion 1001010\nplatform \n" + base.substr(base.find("manifest-size")),
             base.substr(0, base.find("manifest-sha256")) + "manifest-sha256 " + std::string(64, 'A') + "\n",
             base.substr(0, base.find("manifest-sha256")) + "manifest-sha256 " + std::string(63, 'a') + "\n",
             "salvo-release 1\r\nversion 1001010\r\n" + base.substr(base.find("platform")),
         }) {
        EXPECT_FALSE(Statement::Parse(text)) << text;
    }
}

TEST(ReleaseStatement, VerifiesOnlyTheSignersSignatureOfTheseBytes) {
    const auto studio = *release_signature::Generate();
    const auto other = *release_signature::Generate();
    const std::string text = Text();
    const std::string signature = *release_signature::Sign(studio.privatePem, text);
    EXPECT_TRUE(release_statement::Verify({other.publicKey, studio.publicKey}, text, signature));
    EXPECT_EQ(release_statement::Verify({other.publicKey}, text, signature).error(),
              "release statement signature wrong");
    EXPECT_FALSE(release_statement::Verify({studio.publicKey}, Text("expires 1\n"), signature));
    EXPECT_FALSE(release_statement::Verify({}, text, signature));
    EXPECT_EQ(release_statement::Verify({studio.publicKey}, text, "").error(), "release statement not signed");
    EXPECT_EQ(release_statement::Verify({studio.publicKey}, "", signature).error(), "no release statement");
    // Signed, but not a statement: refused all the same.
    const std::string junk = "{\"version\":1001010}";
    EXPECT_FALSE(
        release_statement::Verify({studio.publicKey}, junk, *release_signature::Sign(studio.privatePem, junk)));
}

}  // namespace
