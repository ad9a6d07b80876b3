#include "pack/source_tree.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "pack/pack_names.h"

namespace pack {

namespace fs = std::filesystem;

std::optional<std::vector<SourceFile>> ListSourceFiles(const fs::path& folder, const std::string& projectPrefix,
                                                        std::string& error) {
    std::vector<SourceFile> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
    const fs::recursive_directory_iterator end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        const std::string relative = p.lexically_relative(folder).generic_string();
        const std::string shown = projectPrefix + "/" + relative;
        if (!IsSafeRelativePath(relative)) {
            error = shown + ": the name is not a safe relative path";
            return std::nullopt;
        }
        const auto status = it->symlink_status(ec);
        if (ec) break;
        if (fs::is_symlink(status)) {
            error = shown + ": symbolic links are not packed";
            return std::nullopt;
        }
        if (fs::is_directory(status)) continue;
        if (!fs::is_regular_file(status)) {
            error = shown + ": not a plain file";
            return std::nullopt;
        }
        files.push_back({relative, p});
    }
    if (ec) {
        error = projectPrefix + ": cannot list the folder: " + ec.message();
        return std::nullopt;
    }
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.relative < b.relative; });
    return files;
}

std::optional<std::vector<uint8_t>> ReadSourceFile(const fs::path& file, const std::string& shownName,
                                                   std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = shownName + ": cannot open the file";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = shownName + ": cannot read the file";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace pack
