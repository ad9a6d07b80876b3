#pragma once
// The studio's release signing key on disk: `salvo-pack --keygen DIR` makes a
// pair, `salvo-pack --sign KEY` reads the private half. docs/release.md says
// how to keep it and how to rotate it.
#include <string>

#include "util/result.h"

namespace pack {

// File names inside the key folder.
inline constexpr const char* kPrivateKeyFile = "release.key";  // PKCS#8 PEM, mode 0600
inline constexpr const char* kPublicKeyFile = "release.pub";   // Base64 of the raw key, one line

struct KeyFiles {
    std::string privatePath;
    std::string publicPath;
    std::string publicKey;  // Base64
};

// Writes a new Ed25519 pair into dir (created when missing). The private key
// is created readable by its owner only, from its first byte. An existing key
// is never overwritten: losing it would orphan every game that trusts it.
util::Result<KeyFiles> GenerateKeyFiles(const std::string& dir);

// The PEM text of a private key file, checked to be an Ed25519 private key.
util::Result<std::string> ReadPrivateKey(const std::string& path);

// The Base64 key of a public key file (release.pub), checked to be one.
util::Result<std::string> ReadPublicKey(const std::string& path);

}  // namespace pack
