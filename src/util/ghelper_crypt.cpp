// Text encryption for scripts: AES-ECB with PKCS7 under a script's key,
// repeating-key XOR and the signed URL-safe encoding. Stored texts and servers
// depend on these exact bytes. OpenSSL does the cipher and MD5; Base64 is util/base64.h.
#include <openssl/evp.h>

#include <memory>

#include "util/base64.h"
#include "util/ghelper.h"
#include "util/xor_cipher.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using CryptError = GHelper::CryptError;

// The span only views the text's memory, so the text must outlive it; no bytes are copied.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string AsText(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// The key's length in bytes, not characters, picks the AES variant. Any other length throws here,
// before RunAes creates a context.
const EVP_CIPHER* CipherForKey(std::size_t keyBytes) {
    switch (keyBytes) {
        case 16: return EVP_aes_128_ecb();
        case 24: return EVP_aes_192_ecb();
        case 32: return EVP_aes_256_ecb();
        default: throw CryptError("Specified key is not a valid size for this algorithm.");
    }
}

// One pass of AES-ECB with PKCS7 padding (OpenSSL's default) in either direction.
Bytes RunAes(std::span<const std::uint8_t> input, std::string_view key, bool encrypt) {
    const EVP_CIPHER* cipher = CipherForKey(key.size());
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // ECB uses no initialisation vector, hence the null last pointer. The context is tested first,
    // so a failed allocation throws as well.
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, AsBytes(key).data(), nullptr, encrypt ? 1 : 0) != 1)
        throw CryptError("the AES cipher is unavailable");
    // Padding adds 1 to 16 bytes, so one extra block is enough: 5 bytes encrypt to 16, and 16
    // encrypt to 32.
    Bytes out(input.size() + 16);
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) != 1)
        throw CryptError("the AES cipher failed");
    // Encrypting, this step writes the padded last block; decrypting, it checks and strips the
    // padding, which is where a wrong key usually shows.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1)
        throw CryptError(encrypt ? "the AES cipher failed" : "Padding is invalid and cannot be removed.");
    // Cuts the spare room. Encrypting 20 bytes, the update writes 16 and the final step 16, so 32
    // remain.
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

// XOR undoes itself, so the same pass serves XorEncrypt and XorDecrypt.
Bytes XorWithKey(std::span<const std::uint8_t> content, std::string_view secretKey) {
    // An empty key would make the modulo below divide by zero.
    if (secretKey.empty()) throw CryptError("the XOR key is empty");
    const auto key = AsBytes(secretKey);
    Bytes out(content.begin(), content.end());
    // The key starts over when used up: with a 3-byte key, content byte 4 meets key byte 1.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] ^= key[i % key.size()];
    return out;
}

Bytes DecodeOrThrow(std::string_view text) {
    auto bytes = GHelper::DecodeBase64(text);
    if (!bytes) throw CryptError("The input is not a valid Base-64 string.");
    return std::move(*bytes);
}

}  // namespace

std::string GHelper::EncodeBase64(std::span<const std::uint8_t> bytes) { return util::EncodeBase64(bytes); }

std::optional<std::vector<std::uint8_t>> GHelper::DecodeBase64(std::string_view text) {
    return util::DecodeBase64(text);
}

std::string GHelper::EncryptText(std::string_view data, std::string_view cryptKey) {
    return EncodeBase64(RunAes(AsBytes(data), cryptKey, true));
}

std::string GHelper::DecryptText(std::string_view data, std::string_view cryptKey) {
    return AsText(RunAes(DecodeOrThrow(data), cryptKey, false));
}

// A bad key length, invalid Base64 and failed padding all arrive as CryptError, so this one catch
// covers them.
std::optional<std::string> GHelper::DecryptTextSafely(std::string_view data, std::string_view cryptKey) {
    try {
        return DecryptText(data, cryptKey);
    } catch (const CryptError&) {
        return std::nullopt;
    }
}

std::string GHelper::Get32BitCryptKey(std::string_view key) {
    std::string out(32, '\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto b = i < key.size() ? static_cast<std::uint8_t>(key[i]) : static_cast<std::uint8_t>(i);
        out[i] = b >= 128 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::string GHelper::XorEncrypt(std::string_view content, std::string_view secretKey) {
    return EncodeBase64(XorWithKey(AsBytes(content), secretKey));
}

std::string GHelper::XorDecrypt(std::string_view content, std::string_view secretKey) {
    return AsText(XorWithKey(DecodeOrThrow(content), secretKey));
}

std::string XOR::encrypt(std::string_view content, std::string_view secretKey) {
    return GHelper::XorEncrypt(content, secretKey);
}

std::string XOR::decrypt(std::string_view content, std::string_view secretKey) {
    return GHelper::XorDecrypt(content, secretKey);
}

// The bytes FB FF encode as "+/8=" and go out as "-_8", followed by the 16 digits.
std::string GHelper::EncodeXY(std::string_view j, std::string_view s) {
    std::string b = EncodeBase64(AsBytes(j));
    std::string safe;
    safe.reserve(b.size());
    for (char c : b) {
        if (c == '=') continue;
        safe.push_back(c == '+' ? '-' : c == '/' ? '_' : c);
    }
    // The digest covers the URL-safe text, not the standard Base64, so a checker must hash the
    // text as sent, with s appended.
    std::string signedText = safe;
    signedText.append(s);
    // Md5Sum is already lowercase; the digest's bytes 4 to 11 are hex digits 8 to 23.
    return safe + Md5Sum(signedText).substr(8, 16);
}
