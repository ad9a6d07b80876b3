// GHelper digests, checksums and hexadecimal conversion. Every call keeps its
// own digest state, so calls never disturb each other.
#include <cerrno>
#include <cstring>
#include <openssl/evp.h>

#include "util/log.h"
#include "util/crc32.h"
#include "util/file_crc32.h"
#include "util/ghelper.h"
#include "util/lower_hex.h"
#include "util/utf16.h"

namespace {

constexpr char kHexUpper[] = "0123456789ABCDEF";

// Takes both letter cases; -1 marks a character that is not a hexadecimal digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// FNV-1a with its usual 32-bit constants, but fed one UTF-16 unit per step instead of one byte, so
// non-ASCII text hashes differently from a bytewise FNV-1a.
std::int32_t GHelper::HashString(std::string_view str) {
    std::uint32_t h = 2166136261u;
    for (char16_t c : Utf8ToUtf16(str)) {
        h ^= c;
        h *= 16777619u;
    }
    // Clearing the top bit keeps the result between 0 and 2147483647: 2166136261 would become
    // 18652613.
    return static_cast<std::int32_t>(h & 0x7FFFFFFFu);
}

std::string GHelper::Md5Sum(std::string_view input) {
    return Md5Sum(std::span(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()));
}

// Gives 32 lower-case hex digits, or an empty string after logging if OpenSSL cannot provide MD5.
std::string GHelper::Md5Sum(std::span<const std::uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        util::LogError("[GHelper] Md5Sum: the MD5 digest is unavailable");
        return "";
    }
    return util::LowerHex({digest, length});
}

// The checksum runs over one byte per UTF-16 unit, not over the UTF-8 input. Units from 0x80 up
// count as '?', so a surrogate pair contributes two of them, while pure ASCII text matches the
// byte overload.
std::uint32_t GHelper::CrcHash(std::string_view input) {
    std::vector<std::uint8_t> ascii;
    const std::u16string units = Utf8ToUtf16(input);
    ascii.reserve(units.size());
    for (char16_t c : units) ascii.push_back(c < 0x80 ? static_cast<std::uint8_t>(c) : std::uint8_t{0x3F});
    return Crc32::Compute(ascii);
}

std::uint32_t GHelper::CrcHash(std::span<const std::uint8_t> bytes) { return Crc32::Compute(bytes); }

// A failure reads as 0, which is also a possible checksum; TryComputeFileChecksum keeps the two
// apart.
std::uint32_t GHelper::ComputeFileChecksum(const std::string& path) { return TryComputeFileChecksum(path).value_or(0); }

std::optional<std::uint32_t> GHelper::TryComputeFileChecksum(const std::string& path) {
    return util::FileCrc32(path, "ComputeFileChecksum");
}

// size is the end index, not a count: offset 2 and size 5 give bytes 2, 3 and 4. Each byte becomes
// two digits and a space, the last one included, so the result has 9 characters.
std::string GHelper::ByteArrayToHexString(std::span<const std::uint8_t> bytes, std::int32_t offset,
                                          std::int32_t size) {
    if (offset >= size) return "";
    // An empty range has already returned, so size is above offset; once offset is known not to be
    // negative, the cast of size keeps its value.
    if (offset < 0 || static_cast<std::size_t>(size) > bytes.size()) {
        util::LogError("[GHelper] ByteArrayToHexString range {0}..{1} outside {2} bytes", offset, size, bytes.size());
        return "";
    }
    std::string hex;
    hex.reserve(static_cast<std::size_t>(size - offset) * 3);
    for (std::int32_t i = offset; i < size; ++i) {
        const std::uint8_t b = bytes[static_cast<std::size_t>(i)];
        hex.push_back(kHexUpper[b >> 4]);
        hex.push_back(kHexUpper[b & 0x0F]);
        hex.push_back(' ');
    }
    return hex;
}

// Reads two digits per byte without separators, so the spaced output of ByteArrayToHexString does
// not convert back as it stands. Empty input gives an empty vector, not nullopt.
std::optional<std::vector<std::uint8_t>> GHelper::HexStringToByteArray(std::string_view hex) {
    if (hex.size() % 2 != 0) {
        util::LogError("[GHelper] HexStringToByteArray: odd length {0}", hex.size());
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(hex.size() / 2);
    for (std::size_t k = 0; k < hex.size(); k += 2) {
        const int hi = HexValue(hex[k]);
        const int lo = HexValue(hex[k + 1]);
        if (hi < 0 || lo < 0) {
            util::LogError("[GHelper] HexStringToByteArray: not a hexadecimal digit at {0}", hi < 0 ? k : k + 1);
            return std::nullopt;
        }
        bytes[k / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return bytes;
}
