#pragma once
// The build settings of a content project (docs/release.md): the bundle rules
// and ZIP lists of "project.json" at the project root, and the extra bundle
// lists at their Defines paths. Every list names bundles by manifest name.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "manifest/bundle_pack_rule.h"
#include "manifest/xmanifest.h"
#include "util/result.h"

namespace pack {

struct PackProject {
    std::filesystem::path root;
    std::vector<BundlePackRule> bundleRules;      // directories relative to the bundled-resources folder
    std::vector<std::string> zipFiles;            // project path prefixes of loose files served as ZIP
    std::vector<std::string> zipBundles;          // bundles served as ZIP
    XManifest::NameList notCache, cacheInScene, cacheAllTime;
    XManifest::NameList category1, category2, category3;
    std::vector<std::string> notCompress;         // bundles whose assets are stored, not deflated

    // Reads the settings below `root`; every file is optional. A failure naming the
    // file when one is unreadable or malformed.
    static util::Result<PackProject> Load(const std::filesystem::path& root);

    bool IsZipFile(const std::string& projectPath) const;
    bool IsZipBundle(const std::string& bundleName) const;
    bool IsStoredBundle(const std::string& bundleName) const;
};

constexpr const char* kProjectFileName = "project.json";

}  // namespace pack
