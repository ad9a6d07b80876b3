/*
 * Derives the package folders from one root as plain path joins, leaving the persistent data path
 * unchanged.
 */
#include "engine/application.h"

#include <filesystem>

namespace engine {

void Application::SetPackageRoot(const std::string& root) {
    namespace fs = std::filesystem;
    dataPath_ = root;
    builtinPath_ = (fs::path(root) / "Resources").string();
    streamingPath_ = (fs::path(root) / "StreamingAssets").string();
}

}  // namespace engine
