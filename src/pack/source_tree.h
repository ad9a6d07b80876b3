#pragma once
// The files of one project folder, in byte order of their relative paths, so a
// build visits the same files in the same order on every machine.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "util/result.h"

namespace pack {

struct SourceFile {
    std::string relative;            // below the folder, "/"-separated
    std::filesystem::path absolute;
};

// Every plain file below `folder`. A failure naming the file for a symbolic link
// (it could lead out of the project), a name that is not a safe relative path,
// or an entry that is neither file nor folder.
util::Result<std::vector<SourceFile>> ListSourceFiles(const std::filesystem::path& folder,
                                                      const std::string& projectPrefix);

// The whole content of a file, or a failure naming it when it cannot be read.
util::Result<std::vector<uint8_t>> ReadSourceFile(const std::filesystem::path& file, const std::string& shownName);

}  // namespace pack
