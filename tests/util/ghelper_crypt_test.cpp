// Text encryption: round trips, and known answers computed by the openssl
// command from the same bytes, so the vectors do not come from the code under test.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/lua_test.h"
#include "support/test_env.h"
#include "util/ghelper.h"
#include "util/xor_cipher.h"

namespace {

using testing_support::TempDir;

// Runs a shell command and returns what it wrote to its standard output.
std::string Shell(const std::string& command) {
    // An empty result covers failure too: a pipe that does not open gives "", and the exit status
    // is not looked at. The tests rely on this to skip when the openssl command gives no version.
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    // Appending by count keeps NUL bytes that a C string would end at.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Two lower-case digits a byte, high half first: 0x1f gives "1f". The loop variable is unsigned
// because a negative char shifted right would index before the start of digits.
std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

// AES-ECB with PKCS7 by the openssl command, Base64 on one line.
std::string OpensslEncrypt(const TempDir& dir, const std::string& plain, const std::string& key) {
    // The text goes through a file and the key as hex, so quotes, control bytes and non-ASCII text
    // need no shell quoting.
    const auto in = dir.Write("plain.bin", plain);
    // The key length picks the cipher. Lengths other than 16 and 24 fall through to AES-256, so a
    // caller passes 16, 24 or 32 bytes.
    const char* cipher = key.size() == 16 ? "aes-128-ecb" : key.size() == 24 ? "aes-192-ecb" : "aes-256-ecb";
    return Shell("openssl enc -" + std::string(cipher) + " -K " + Hex(key) + " -base64 -A -in " + in.string());
}

struct AesCase {
    std::string plain;
    std::string key;
};

TEST(GHelperCrypt, AesMatchesTheOpensslCommandAndRoundTrips) {
    if (Shell("openssl version").empty()) GTEST_SKIP() << "no openssl command";
    TempDir dir;
    const std::string key32 = GHelper::Get32BitCryptKey("player-save-key");
    // PKCS7 adds 1 to 16 bytes: "hello" gets 11, and the 1000 bytes get 8 to make 63 blocks.
    const std::vector<AesCase> cases = {
        {"", key32},                                            // padding only: one block
        {"hello", key32},
        {"0123456789abcdef", key32},                            // exactly one block: a whole padding block follows
        {"{\"gold\":1200,\"name\":\"\xe4\xb8\xad\xe6\x96\x87\"}", key32},  // non-ASCII as UTF-8
        {std::string(1000, 'x'), "0123456789abcdef0123456789abcdef"},
        {"sixteen-byte key", "0123456789abcdef"},               // AES-128
        {"twenty-four byte key", "0123456789abcdef01234567"},   // AES-192
    };
    for (const auto& c : cases) {
        // ECB uses no random start value, so the same text and key give the same output and the
        // two results can be compared as strings.
        const std::string mine = GHelper::EncryptText(c.plain, c.key);
        EXPECT_EQ(OpensslEncrypt(dir, c.plain, c.key), mine) << c.plain.substr(0, 20);
        EXPECT_EQ(c.plain, GHelper::DecryptText(mine, c.key));
        // The optional keeps a decrypted empty text apart from a failure.
        EXPECT_EQ(std::optional<std::string>(c.plain), GHelper::DecryptTextSafely(mine, c.key));
    }
}

TEST(GHelperCrypt, DecryptFailuresRaiseAndTheSafeFormGivesNull) {
    const std::string key = GHelper::Get32BitCryptKey("k");
    // A wrong key shows only in the padding, and garbage can by chance end in a valid one, such as
    // a single byte 0x01. Keys and text are fixed here and ECB is deterministic, so this row gives
    // the same outcome on every run.
    const std::string other = GHelper::Get32BitCryptKey("another key");
    const std::string cipher = GHelper::EncryptText("secret text", key);
    struct Bad {
        std::string data, key, why;
    };
    // The rows fail at different steps: padding, Base64, key length and block size. The last one
    // is valid Base64 for 15 bytes, one short of a block.
    const std::vector<Bad> bad = {
        {cipher, other, "wrong key: bad padding"},
        {"not base64!", key, "not Base64"},
        {"abc", key, "Base64 of the wrong length"},
        {cipher, "short", "key of 5 bytes"},
        {GHelper::EncodeBase64(std::vector<std::uint8_t>(15, 1)), key, "not a whole block"},
    };
    // One failure has two forms: DecryptText throws CryptError, and DecryptTextSafely turns the
    // same failure into nullopt and lets no exception out.
    for (const auto& b : bad) {
        EXPECT_THROW(GHelper::DecryptText(b.data, b.key), GHelper::CryptError) << b.why;
        EXPECT_EQ(std::nullopt, GHelper::DecryptTextSafely(b.data, b.key)) << b.why;
    }
    EXPECT_THROW(GHelper::EncryptText("x", "short"), GHelper::CryptError);
}

TEST(GHelperCrypt, Get32BitCryptKeyFillsWithPositionsAndCuts) {
    // With an empty key, each of the 32 bytes holds its own index, 0 to 31. A short key overwrites
    // the front of this pattern: "abc" is followed by 3, 4 and so on.
    std::string positions(32, '\0');
    for (int i = 0; i < 32; ++i) positions[i] = static_cast<char>(i);
    EXPECT_EQ(positions, GHelper::Get32BitCryptKey(""));
    const std::string forty = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
    EXPECT_EQ(forty.substr(0, 32), GHelper::Get32BitCryptKey(forty));
    std::string abc = positions;
    abc.replace(0, 3, "abc");
    EXPECT_EQ(abc, GHelper::Get32BitCryptKey("abc"));
    // U+4E2D is three UTF-8 bytes of 128 and above: three '?'.
    EXPECT_EQ("???", GHelper::Get32BitCryptKey("\xe4\xb8\xad").substr(0, 3));
    // The filling goes on at index 3, which shows that the key is measured in UTF-8 bytes and not
    // in characters.
    EXPECT_EQ('\x03', GHelper::Get32BitCryptKey("\xe4\xb8\xad")[3]);
}

// The XORed bytes 0A 09 08 are returned as Base64, "CgkI". The one-byte key is repeated over the
// whole text.
TEST(GHelperCrypt, XorKnownAnswerAndRoundTrips) {
    EXPECT_EQ("CgkI", GHelper::XorEncrypt("abc", "k"));  // 0x61^0x6b, 0x62^0x6b, 0x63^0x6b
    EXPECT_EQ("CgkI", XOR::encrypt("abc", "k"));
    for (const std::string text : {"", "a", "hello world", "\xe4\xb8\xad\xe6\x96\x87 text \xf0\x9f\x98\x80"}) {
        for (const std::string key : {"k", "longer secret key", "\xe5\xaf\x86"}) {
            EXPECT_EQ(text, GHelper::XorDecrypt(GHelper::XorEncrypt(text, key), key));
            EXPECT_EQ(text, XOR::decrypt(XOR::encrypt(text, key), key));
        }
    }
    // An empty key has no byte to repeat, so it raises an error. XOR raises the same error type as
    // GHelper, for bad Base64 as well.
    EXPECT_THROW(GHelper::XorEncrypt("abc", ""), GHelper::CryptError);
    EXPECT_THROW(XOR::decrypt("CgkI", ""), GHelper::CryptError);
    EXPECT_THROW(XOR::decrypt("%%%", "k"), GHelper::CryptError);
}

// The result is the text in URL-safe Base64 without padding, then hex digits 8 to 23 of an MD5
// taken over that Base64 with the salt appended.
TEST(GHelperCrypt, EncodeXYMatchesOpensslBase64AndMd5) {
    const std::string j = "{\"uid\":12,\"name\":\"\xe4\xb8\xad\xe6\x96\x87?>\"}";
    // Independently: python3 base64/hashlib gave this for the same input.
    EXPECT_EQ("eyJ1aWQiOjEyLCJuYW1lIjoi5Lit5paHPz4ifQfe3fd3caadb05fd6", GHelper::EncodeXY(j, "salt"));
    if (Shell("openssl version").empty()) GTEST_SKIP() << "no openssl command";
    TempDir dir;
    for (const std::string& text : std::vector<std::string>{"", "a", "ab", "~~~?" "?\?>>>", j}) {
        const auto in = dir.Write("j.txt", text);
        std::string b = Shell("openssl base64 -A -in " + in.string());
        std::string safe;
        for (char c : b)
            if (c != '=') safe.push_back(c == '+' ? '-' : c == '/' ? '_' : c);
        // The digest covers the converted Base64, not the original text, so the replacement has to
        // come before the signing.
        const auto signedFile = dir.Write("signed.txt", safe + "s3cr3t");
        // With -r the digest comes first on the line, so the first 32 characters are its hex
        // digits.
        std::string md5 = Shell("openssl dgst -md5 -r " + signedFile.string()).substr(0, 32);
        const std::string mine = GHelper::EncodeXY(text, "s3cr3t");
        EXPECT_EQ(safe + md5.substr(8, 16), mine) << text;
        EXPECT_EQ(std::string::npos, mine.find_first_of("+/=")) << text;
    }
}

TEST(GHelperCrypt, Base64IsStrict) {
    EXPECT_EQ("", GHelper::EncodeBase64({}));
    EXPECT_EQ(std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{}), GHelper::DecodeBase64(""));
    EXPECT_EQ((std::vector<std::uint8_t>{'a', 'b'}), GHelper::DecodeBase64("YWI=").value());
    // Missing padding, padding too early, two padded groups joined, and white space.
    for (const char* bad : {"YWI", "Y=WI", "YW=I", "YWI=YWI=", "YW I", "YW\nI"})
        EXPECT_EQ(std::nullopt, GHelper::DecodeBase64(bad)) << bad;
}

class CryptLua : public testing_support::LuaTest {
protected:
    void TearDown() override { GHelper::Reset(); }
};

TEST_F(CryptLua, ScriptsEncryptDecryptAndSeeErrors) {
    EXPECT_EQ("hi", Eval<std::string>("GHelper.DecryptText(GHelper.EncryptText('hi', GHelper.Get32BitCryptKey('k')), "
                                      "GHelper.Get32BitCryptKey('k'))"));
    // 'zzzz' is valid Base64 for three bytes, so it is the block size that fails here; scripts see
    // nullopt as nil.
    EXPECT_TRUE(Eval<bool>("GHelper.DecryptTextSafely('zzzz', GHelper.Get32BitCryptKey('k')) == nil"));
    EXPECT_EQ("CgkI", Eval<std::string>("XOR.encrypt('abc', 'k')"));
    EXPECT_EQ("abc", Eval<std::string>("GHelper.XorDecrypt(GHelper.XorEncrypt('abc', 'k'), 'k')"));
    EXPECT_EQ(3 + 16, Eval<int>("#GHelper.EncodeXY('{}', 's')"));  // "e30" and the signature
    // The one-byte key and the three bytes of data are both wrong, and the message must speak of
    // the key.
    EXPECT_NE(std::string::npos, ErrorOf("GHelper.DecryptText('YWJj', 'k')").find("key"));
}

}  // namespace
