#pragma once
// Standard Base64 (RFC 4648 alphabet, '=' padding): the one decoder of the
// framework, for the buffer assets, GHelper and the release keys alike.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace util {

std::string EncodeBase64(std::span<const std::uint8_t> bytes);
// Nothing for any text that is not whole groups of four alphabet characters
// with at most two '=' at the very end: no white space, no URL-safe letters,
// no padding inside or on its own ("====", "QUJDQ===").
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text);

}  // namespace util
