/*
 * Packs a package folder into one ZIP held in memory. MakeAppArchive lists the regular files,
 * reads each one whole and sorts it into two entry lists for ZipBundle. The inner archive has to
 * be finished first, because its bytes become the last entry of the outer one.
 */
#include "pack/app_archive.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "pack/bundle_zip.h"

namespace pack {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStreaming = "StreamingAssets/";
constexpr const char* kBundles = "StreamingAssets/bundle/";

std::optional<std::vector<uint8_t>> ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace

util::Result<std::vector<uint8_t>> MakeAppArchive(const fs::path& package) {
    std::vector<std::string> files;
    std::error_code ec;
    // increment(ec) reports through ec instead of throwing, and the loop ends on the first error,
    // so a partial listing is refused below.
    for (auto it = fs::recursive_directory_iterator(package, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path().lexically_relative(package).generic_string());
    if (ec) return util::Failure{package.generic_string() + ": cannot list the package: " + ec.message()};
    // Directory iteration has no defined order; sorting fixes the entry order and with it the
    // bytes.
    std::sort(files.begin(), files.end());

    std::vector<BundleEntry> outer;
    std::vector<BundleEntry> bundles;
    for (const std::string& relative : files) {
        auto bytes = ReadWhole(package / relative);
        if (!bytes) return util::Failure{relative + ": cannot read it for the app archive"};
        // Copied here because the outer list moves the bytes away below:
        // "StreamingAssets/bundle/ab" becomes "ab" inside and "assets/bundle/ab" outside.
        if (relative.starts_with(kBundles)) bundles.push_back({relative.substr(std::string(kBundles).size()), *bytes});
        const bool packaged = relative.starts_with(kStreaming);
        outer.push_back({packaged ? std::string(kAppAssetsFolder) + "/" + relative.substr(std::string(kStreaming).size())
                                  : relative,
                         std::move(*bytes)});
    }
    auto inner = ZipBundle(bundles, true);
    if (!inner) return util::Failure{std::string(kInnerBundleArchive) + ": " + inner.error()};
    outer.push_back({std::string(kAppAssetsFolder) + "/" + kInnerBundleArchive, std::move(*inner)});
    auto archive = ZipBundle(outer, true);
    if (!archive) return util::Failure{std::string(kAppArchiveName) + ": " + archive.error()};
    return archive;
}

}  // namespace pack
