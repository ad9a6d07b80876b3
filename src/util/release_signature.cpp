#include "util/release_signature.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

#include "util/ghelper.h"

namespace release_signature {
namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

std::string OpenSslError(const char* what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return what;
    char text[256];
    ERR_error_string_n(code, text, sizeof(text));
    return std::string(what) + ": " + text;
}

std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

util::Result<Key> ReadPrivate(std::string_view pem) {
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key) return util::Failure{OpenSslError("not a private key in PEM")};
    if (EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) return util::Failure{"not an Ed25519 private key"};
    return key;
}

util::Result<std::string> RawPublic(const EVP_PKEY* key) {
    uint8_t raw[kKeyBytes];
    size_t length = sizeof(raw);
    if (EVP_PKEY_get_raw_public_key(key, raw, &length) != 1 || length != kKeyBytes)
        return util::Failure{OpenSslError("cannot read the public key")};
    return GHelper::EncodeBase64(std::span(raw, length));
}

}  // namespace

util::Result<KeyPair> Generate() {
    EVP_PKEY* made = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!made) return util::Failure{OpenSslError("cannot generate an Ed25519 key")};
    Key key(made);
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return util::Failure{OpenSslError("cannot write the private key")};
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    KeyPair pair;
    pair.privatePem.assign(data, static_cast<size_t>(length));
    auto publicKey = RawPublic(key.get());
    if (!publicKey) return publicKey.failure();
    pair.publicKey = *publicKey;
    return pair;
}

util::Result<std::string> PublicKeyOf(std::string_view privatePem) {
    auto key = ReadPrivate(privatePem);
    if (!key) return key.failure();
    return RawPublic(key->get());
}

util::Result<std::string> Sign(std::string_view privatePem, std::span<const uint8_t> message) {
    auto key = ReadPrivate(privatePem);
    if (!key) return key.failure();
    Context context(EVP_MD_CTX_new());
    uint8_t signature[kSignatureBytes];
    size_t length = sizeof(signature);
    // Ed25519 hashes the message itself: no digest, one shot.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key->get()) != 1 ||
        EVP_DigestSign(context.get(), signature, &length, message.data(), message.size()) != 1)
        return util::Failure{OpenSslError("cannot sign")};
    return GHelper::EncodeBase64(std::span(signature, length));
}

util::Result<std::string> Sign(std::string_view privatePem, std::string_view message) {
    return Sign(privatePem, Bytes(message));
}

bool Verify(std::string_view publicKey, std::span<const uint8_t> message, std::string_view signature) {
    const auto raw = GHelper::DecodeBase64(publicKey);
    const auto sig = GHelper::DecodeBase64(signature);
    if (!raw || raw->size() != kKeyBytes || !sig || sig->size() != kSignatureBytes) return false;
    Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw->data(), raw->size()));
    Context context(EVP_MD_CTX_new());
    const bool ok = key && context &&
                    EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
                    EVP_DigestVerify(context.get(), sig->data(), sig->size(), message.data(), message.size()) == 1;
    ERR_clear_error();
    return ok;
}

bool Verify(std::string_view publicKey, std::string_view message, std::string_view signature) {
    return Verify(publicKey, Bytes(message), signature);
}

bool VerifyAny(const std::vector<std::string>& publicKeys, std::string_view message, std::string_view signature) {
    for (const std::string& key : publicKeys)
        if (Verify(key, message, signature)) return true;
    return false;
}

}  // namespace release_signature
