/*
 * Hashes the secret with SHA-256 and prints the first four digest bytes; a failed hash gives
 * "sha256:?".
 */
#include "platform/secret_fingerprint.h"

#include <openssl/evp.h>

#include <cstdio>

std::string SecretFingerprint(std::string_view secret) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(secret.data(), secret.size(), digest, &size, EVP_sha256(), nullptr) != 1 || size < 4)
        return "sha256:?";
    // Eight hex digits and the terminating zero.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x", digest[0], digest[1], digest[2], digest[3]);
    return std::string("sha256:") + hex;
}
