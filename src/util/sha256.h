#pragma once
// SHA-256 digests as 64 lowercase hexadecimal digits: the per-entry digest of
// a signed release, which a forged CRC-32 cannot match.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sha256 {

std::string Hex(std::span<const uint8_t> bytes);
std::string Hex(std::string_view bytes);
// The digest of a file's content, streamed; nothing when it cannot be read.
std::optional<std::string> OfFile(const std::string& path);

}  // namespace sha256
