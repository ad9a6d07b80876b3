#pragma once
// CRC-32 of a whole file at close to the speed the file can be read: large
// files are cut into pieces that a few threads read and checksum at once, and
// the pieces' CRCs are combined. A missing or unreadable file logs one line
// (prefixed with `context`) and gives nullopt.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace util {

std::optional<std::uint32_t> FileCrc32(const std::string& path, std::string_view context);

}  // namespace util
