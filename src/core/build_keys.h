#pragma once
// The release keys an app package trusts: a build constant beside the
// version, fixed when salvo-pack built the package (`--trust release.pub`) and
// stored in <package>/build.json:
//   {"trustedKeys": ["<Base64 Ed25519 public key>", ...]}
// No settings file adds or removes one. A package that trusts keys installs
// only releases whose signed statement verifies (docs/release.md).
#include <optional>
#include <string>
#include <vector>

namespace build_keys {

inline constexpr const char* kFile = "build.json";

// The trusted keys of the package in force (main thread); nothing when it trusts none
// (releases are checked by CRC-32 alone, as before). A file that cannot be
// read as keys trusts nothing at all, with one error line: an empty list, so
// a damaged file never turns the check off.
std::optional<std::vector<std::string>> Trusted();

// The file's text for these keys.
std::string ToJson(const std::vector<std::string>& keys);

// True for the Base64 text of a 32-byte key.
bool IsPublicKey(const std::string& key);

}  // namespace build_keys
