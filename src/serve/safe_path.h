#pragma once
// Maps a request path onto a file inside a served folder, refusing anything
// that would leave it.
#include <filesystem>
#include <optional>
#include <string_view>

namespace serve {

// urlPath is the decoded path below the folder ("android/manifest.123", no
// leading "/"). Refused (nullopt): empty, "." or ".." segments, empty
// segments, backslashes, NUL or other control characters, and any file whose
// real location (after symbolic links) is outside root. Also nullopt for a
// folder or a missing file.
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& root, std::string_view urlPath);

}  // namespace serve
