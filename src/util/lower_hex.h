#pragma once
// Bytes as lowercase hexadecimal digits, two per byte: how digests are written.
#include <cstdint>
#include <span>
#include <string>

namespace util {

inline std::string LowerHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 0x0F]);
    }
    return hex;
}

}  // namespace util
