#pragma once
// The files of one project folder, in byte order of their relative paths, so a
// build visits the same files in the same order on every machine.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pack {

struct SourceFile {
    std::string relative;            // below the folder, "/"-separated
    std::filesystem::path absolute;
};

// Every plain file below `folder`. Nothing, and the reason naming the file in
// `error`, for a symbolic link (it could lead out of the project), a name that
// is not a safe relative path, or an entry that is neither file nor folder.
std::optional<std::vector<SourceFile>> ListSourceFiles(const std::filesystem::path& folder,
                                                        const std::string& projectPrefix, std::string& error);

// The whole content of a file; nothing and the reason in `error` when it cannot be read.
std::optional<std::vector<uint8_t>> ReadSourceFile(const std::filesystem::path& file, const std::string& shownName,
                                                   std::string& error);

}  // namespace pack
