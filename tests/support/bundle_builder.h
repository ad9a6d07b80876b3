#pragma once
// Writes bundles (ZIP archives) for tests with libzip.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

using BundleFiles = std::vector<std::pair<std::string, std::string>>;  // entry name, content

// Writes a ZIP archive at `path` (creating folders) holding the given entries.
// Fails the running test when libzip reports an error.
void WriteBundle(const std::filesystem::path& path, const BundleFiles& files);

}  // namespace testing_support
