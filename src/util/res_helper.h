#pragma once
// ResHelper: the digest and ZIP operations of GHelper for the resource tools,
// with identical results (each call keeps its own digest state).
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ResHelper final {
public:
    ResHelper() = delete;

    static std::int32_t HashString(std::string_view str);
    static std::string Md5Sum(std::string_view input);
    static std::string Md5Sum(std::span<const std::uint8_t> bytes);
    static std::uint32_t CrcHash(std::string_view input);
    static std::uint32_t CrcHash(std::span<const std::uint8_t> bytes);
    static std::uint32_t ComputeFileChecksum(const std::string& path);
    static bool UnZipFile(std::istream& stream, const std::string& outPath);
    static std::int32_t CompressBytes(const std::string& entryName, std::span<const std::uint8_t> bytes,
                                      std::vector<std::uint8_t>& outBytes);
};
