// GHelper folder creation and listing.
#include <filesystem>

#include "util/log.h"
#include "util/ghelper.h"

namespace fs = std::filesystem;

bool GHelper::CreateDirectory(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // An existing folder is no error for create_directories, so success is judged by what is on
    // disk afterwards.
    if (ec || !fs::is_directory(path, ec)) {
        util::LogError("[GHelper] CreateDirectory {0}: {1}", path, ec ? ec.message() : "not a folder");
        return false;
    }
    return true;
}

// Returns bare names from this one level, in no particular order; a missing folder gives an empty
// list without an error in the log.
std::vector<std::string> GHelper::ListFile(const std::string& fullPath) {
    std::vector<std::string> names;
    std::error_code ec;
    if (!fs::is_directory(fullPath, ec)) return names;
    std::vector<std::string> files;
    for (fs::directory_iterator it(fullPath, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate error code keeps one unreadable entry from ending the loop, whose condition
        // tests ec.
        std::error_code typeError;
        if (it->is_regular_file(typeError)) files.push_back(it->path().filename().string());
    }
    if (ec) util::LogError("[GHelper] ListFile {0}: {1}", fullPath, ec.message());
    // This count still includes the .meta files dropped below.
    util::LogInfo("{0}", files.size());
    for (auto& name : files) {
        if (!name.ends_with(".meta")) names.push_back(std::move(name));
    }
    return names;
}
