#pragma once
// Enumerator names of the manifest's enumerations, as log lines print them.
#include <string_view>

#include "manifest/xmanifest.h"

std::string_view LocationName(XManifest::Location location);
std::string_view CacheTypeName(XManifest::CacheType cacheType);

// True for a relative path that stays inside the folder it is joined to (no
// root, no ".." element): names from a downloaded manifest must not reach
// files elsewhere.
bool IsContainedRelativePath(std::string_view path);
