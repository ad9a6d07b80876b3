#pragma once
// The app package as one ZIP archive: the stand-in for the ".apk" an Android
// build ships. The packaged data folder (StreamingAssets/) is stored under
// "assets/", beside it "assets/bundlezip", an inner archive holding every
// shipped bundle under its bare name; everything else keeps its package path.
// All entries are stored (bundles are archives already), so the inner archive
// can be read in place, and stamped 1980-01-01 00:00:00 for repeatable bytes.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "util/result.h"

namespace pack {

constexpr const char* kAppArchiveName = "package.apk";
constexpr const char* kAppAssetsFolder = "assets";
constexpr const char* kInnerBundleArchive = "bundlezip";

// The archive's bytes for the package tree below `package`; the reason when a
// file cannot be read or the archive not written.
util::Result<std::vector<uint8_t>> MakeAppArchive(const std::filesystem::path& package);

}  // namespace pack
