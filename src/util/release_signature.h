#pragma once
// Ed25519 signatures of content releases (OpenSSL EVP). A studio signs the
// bytes of each release's remote manifest with its private key; the game
// carries the public keys and accepts a manifest only with a signature one of
// them verifies. Keys and signatures travel as text:
//   private key: PKCS#8 PEM ("-----BEGIN PRIVATE KEY-----"), kept by the studio;
//   public key:  standard Base64 of the 32 raw key bytes (44 characters);
//   signature:   standard Base64 of the 64 signature bytes (88 characters).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace release_signature {

struct KeyPair {
    std::string privatePem;
    std::string publicKey;  // Base64
};

util::Result<KeyPair> Generate();
// The public key (Base64) of a private key in PEM.
util::Result<std::string> PublicKeyOf(std::string_view privatePem);
// The signature (Base64) of message.
util::Result<std::string> Sign(std::string_view privatePem, std::span<const uint8_t> message);
util::Result<std::string> Sign(std::string_view privatePem, std::string_view message);
// True when signature is a valid Ed25519 signature of message by publicKey.
// Malformed keys and signatures verify nothing.
bool Verify(std::string_view publicKey, std::span<const uint8_t> message, std::string_view signature);
bool Verify(std::string_view publicKey, std::string_view message, std::string_view signature);
// True when any of the keys verifies the signature.
bool VerifyAny(const std::vector<std::string>& publicKeys, std::string_view message, std::string_view signature);

}  // namespace release_signature
