#include "util/res_helper.h"

#include "util/ghelper.h"

std::int32_t ResHelper::HashString(std::string_view str) { return GHelper::HashString(str); }
std::string ResHelper::Md5Sum(std::string_view input) { return GHelper::Md5Sum(input); }
std::string ResHelper::Md5Sum(std::span<const std::uint8_t> bytes) { return GHelper::Md5Sum(bytes); }
std::uint32_t ResHelper::CrcHash(std::string_view input) { return GHelper::CrcHash(input); }
std::uint32_t ResHelper::CrcHash(std::span<const std::uint8_t> bytes) { return GHelper::CrcHash(bytes); }
std::uint32_t ResHelper::ComputeFileChecksum(const std::string& path) { return GHelper::ComputeFileChecksum(path); }
bool ResHelper::UnZipFile(std::istream& stream, const std::string& outPath) {
    return GHelper::UnZipFile(stream, outPath);
}
std::int32_t ResHelper::CompressBytes(const std::string& entryName, std::span<const std::uint8_t> bytes,
                                      std::vector<std::uint8_t>& outBytes) {
    return GHelper::CompressBytes(entryName, bytes, outBytes);
}
