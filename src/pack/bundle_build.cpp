/*
 * Reads the planned assets into memory one by one and zips them in the plan's order, giving up at
 * the first asset that cannot be read.
 */
#include "pack/bundle_build.h"

#include "core/defines.h"
#include "pack/bundle_zip.h"

namespace pack {

util::Result<std::vector<uint8_t>> BuildBundleArchive(const PackProject& project, const PlannedBundle& bundle) {
    std::vector<BundleEntry> entries;
    entries.reserve(bundle.assets.size());
    for (const SourceFile& asset : bundle.assets) {
        const std::string projectPath = Defines::AssetBundleSourcePath + "/" + asset.relative;
        auto bytes = ReadSourceFile(asset.absolute, projectPath);
        if (!bytes) return bytes.failure();
        entries.push_back({projectPath, std::move(*bytes)});
    }
    // The lookup goes by manifest name, because the lists hold digests once loaded.
    auto archive = ZipBundle(entries, project.IsStoredBundle(bundle.name));
    if (!archive) return util::Failure{"bundle " + bundle.baseName + " (" + bundle.name + "): " + archive.error()};
    return archive;
}

}  // namespace pack
