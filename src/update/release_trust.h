#pragma once
// Which releases the game accepts. A package built to trust keys
// (core/build_keys.h) takes a version record only with a release statement
// one of them signed for exactly that version; the statement then vouches for
// the remote manifest's bytes, which vouch for every entry by its SHA-256.
// A package that trusts no keys accepts every release as before. The settings
// play no part: "update.publicKeys" is ignored with one line. docs/release.md.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_config.h"
#include "util/release_statement.h"
#include "util/result.h"

namespace release_trust {

inline constexpr const char* kPublicKeysSetting = "update.publicKeys";  // no longer read
// The preference holding the newest version whose statement verified.
inline constexpr const char* kSeenVersionPreference = "ReleaseSeen";

// The package's trusted keys; nothing when it trusts none.
std::optional<std::vector<std::string>> TrustedKeys();
// One line when the settings still name keys: they are not used.
void NoteIgnoredSetting();

// The record's statement, checked before any other field of the record is
// used: signed by a trusted key, naming the record's version and this
// platform's folder, not expired at `now` (seconds since 1970), not older than
// a version seen before. The
// failure is the one line to log; the update is then as if none were offered.
util::Result<release_statement::Statement> CheckRecord(const std::vector<std::string>& keys,
                                                       const GameConfig::VersionInfo& record,
                                                       const std::string& platform, int64_t now);

// The newest version whose statement verified (0: none); Remember raises it.
int32_t SeenVersion();
void RememberSeen(int32_t versionCode);

// The remote manifest's bytes against the statement. The failure is the one line to log.
util::Status CheckManifest(const release_statement::Statement& statement, std::string_view bytes,
                           const std::string& url);

}  // namespace release_trust
