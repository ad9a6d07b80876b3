/*
 * Lists the plain files below a folder and reads single files into memory. The listing walks the
 * tree recursively, stops at the first entry that cannot be packed, and sorts at the end because
 * directory iteration has no fixed order. Failures show the caller's project name for a file, not
 * its place on disk.
 */
#include "pack/source_tree.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "pack/pack_names.h"

namespace pack {

namespace fs = std::filesystem;

util::Result<std::vector<SourceFile>> ListSourceFiles(const fs::path& folder, const std::string& projectPrefix) {
    std::vector<SourceFile> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
    const fs::recursive_directory_iterator end;
    // A failed increment turns the iterator into the end one, so ec is tested again after the loop
    // to tell an error from a finished walk.
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        const std::string relative = p.lexically_relative(folder).generic_string();
        const std::string shown = projectPrefix + "/" + relative;
        if (!IsSafeRelativePath(relative)) return util::Failure{shown + ": the name is not a safe relative path"};
        const auto status = it->symlink_status(ec);
        if (ec) break;
        if (fs::is_symlink(status)) return util::Failure{shown + ": symbolic links are not packed"};
        if (fs::is_directory(status)) continue;
        if (!fs::is_regular_file(status)) return util::Failure{shown + ": not a plain file"};
        files.push_back({relative, p});
    }
    if (ec) return util::Failure{projectPrefix + ": cannot list the folder: " + ec.message()};
    // Byte order puts "B.lua" before "a.lua", and "a.txt" before "a/b".
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.relative < b.relative; });
    return files;
}

util::Result<std::vector<uint8_t>> ReadSourceFile(const fs::path& file, const std::string& shownName) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return util::Failure{shownName + ": cannot open the file"};
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return util::Failure{shownName + ": cannot read the file"};
    return bytes;
}

}  // namespace pack
