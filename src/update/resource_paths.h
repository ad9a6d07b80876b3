#pragma once
// Where the resource update keeps an entry in the writable data folder:
// packs below "bundle/", everything else by its name, and a verified download
// below the staging folder until the install moves it into place.
#include <filesystem>
#include <string>

#include "manifest/xmanifest.h"

namespace resource_paths {

std::filesystem::path DataFolder();
// Relative to the data folder.
std::string Installed(const XManifest::Entry& entry);
std::string Staged(const XManifest::Entry& entry);

}  // namespace resource_paths
