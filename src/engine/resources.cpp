/*
 * Reads a built-in text resource by trying the name as given and then with each extension in turn;
 * the first regular file wins.
 */
#include "engine/resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/application.h"

namespace engine {

std::optional<std::string> Resources::LoadText(const std::string& name) {
    namespace fs = std::filesystem;
    if (Application::BuiltinResourcesPath().empty() || name.empty()) return std::nullopt;
    for (const char* ext : {"", ".txt", ".json", ".bytes"}) {
        fs::path p = fs::path(Application::BuiltinResourcesPath()) / (name + ext);
        // With an error code the check reports a bad path as not found instead of throwing.
        std::error_code ec;
        if (!fs::is_regular_file(p, ec)) continue;
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    return std::nullopt;
}

}  // namespace engine
