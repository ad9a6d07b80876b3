/*
 * Maps manifest enumerators to fixed text and checks a path by its form alone, without touching
 * the disk. The returned views point at string literals, so they stay valid for the whole run.
 */
#include "loading/manifest_names.h"

#include <filesystem>

std::string_view LocationName(XManifest::Location location) {
    switch (location) {
        case XManifest::Location::Resource: return "Resource";
        case XManifest::Location::Data: return "Data";
        case XManifest::Location::Streaming: return "Streaming";
        case XManifest::Location::Bundle: return "Bundle";
    }
    return "Unknown";
}

std::string_view CacheTypeName(XManifest::CacheType cacheType) {
    switch (cacheType) {
        case XManifest::CacheType::None: return "None";
        case XManifest::CacheType::InScene: return "InScene";
        case XManifest::CacheType::AllTime: return "AllTime";
    }
    return "Unknown";
}

bool IsContainedRelativePath(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos)
        return false;
    std::filesystem::path p{std::string(path)};
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    // Compares whole elements: "a/../b" is refused, while "a..b/c" passes because its dots are
    // part of a name.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}
