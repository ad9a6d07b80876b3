#pragma once
// Which remote manifests the game accepts. A package whose settings carry
// public keys ("update.publicKeys": a list of Base64 Ed25519 keys, or one key
// as a string) installs only releases whose remote manifest bytes carry a
// signature one of them verifies: the current key and, while a studio rotates
// keys, the next. Without the setting every release is accepted as before.
// docs/release.md.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace release_trust {

inline constexpr const char* kPublicKeysSetting = "update.publicKeys";
inline constexpr const char* kSignatureSuffix = ".sig";  // beside the manifest on the content server

// The trusted keys; nothing when the package asks for no signatures. A
// setting that names no usable key trusts nothing (one error line per bad
// key): a damaged setting must not switch the check off.
std::optional<std::vector<std::string>> TrustedKeys();

// The manifest's bytes against its signature (Base64; surrounding white space
// ignored). The failure is the one error line to log.
util::Status CheckManifest(const std::vector<std::string>& keys, std::string_view bytes,
                           const std::optional<std::string>& signature, const std::string& url);

}  // namespace release_trust
