// GHelper ZIP extraction and single-entry compression.
#include <cctype>
#include <filesystem>
#include <fstream>

#include "util/log.h"
#include "util/ghelper.h"
#include "util/zip_archive.h"

namespace fs = std::filesystem;

namespace {

// An entry name that stays inside the output folder whatever system reads it:
// relative, "/"-separated, without ".." segments or drive letters.
bool IsSafeEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos) return false;
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool Extract(const ZipArchive& archive, const std::string& outPath) {
    if (!GHelper::CreateDirectory(outPath)) return false;
    const fs::path root(outPath);
    for (const auto& entry : archive.Entries()) {
        if (!IsSafeEntryName(entry.name)) {
            util::LogError("[GHelper] UnZipFile skips {0}: it would land outside {1}", entry.name, outPath);
            continue;
        }
        const auto slash = entry.name.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : entry.name.substr(0, slash);
        const std::string fileName = slash == std::string::npos ? entry.name : entry.name.substr(slash + 1);
        if (!folder.empty() && !GHelper::CreateDirectory((root / folder).string())) return false;
        if (fileName.empty()) continue;

        const fs::path target = root / entry.name;
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out) {
            util::LogError("[GHelper] UnZipFile cannot write {0}", target.string());
            return false;
        }
        const bool copied = archive.Copy(entry, [&](std::span<const std::uint8_t> chunk) {
            out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
            return static_cast<bool>(out);
        });
        out.close();
        if (!copied || !out) {
            if (copied) util::LogError("[GHelper] UnZipFile cannot write {0}", target.string());
            return false;
        }
    }
    return true;
}

}  // namespace

bool GHelper::UnZipFile(std::span<const std::uint8_t> bytes, const std::string& outPath) {
    const auto archive = ZipArchive::OpenMemory(bytes);
    return archive && Extract(*archive, outPath);
}

bool GHelper::UnZipFile(std::istream& stream, const std::string& outPath) {
    const auto archive = ZipArchive::OpenStream(stream);
    return archive && Extract(*archive, outPath);
}

std::int32_t GHelper::CompressBytes(const std::string& entryName, std::span<const std::uint8_t> bytes,
                                    std::vector<std::uint8_t>& outBytes) {
    outBytes.clear();
    auto archive = ZipSingleEntry(entryName, bytes);
    if (!archive) return 0;
    if (archive->size() > static_cast<std::size_t>(INT32_MAX)) {
        util::LogError("[GHelper] CompressBytes {0}: the archive exceeds 2 GiB", entryName);
        return 0;
    }
    outBytes = std::move(*archive);
    return static_cast<std::int32_t>(outBytes.size());
}
