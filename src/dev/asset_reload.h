#pragma once
// Brings a bundle that was written anew into the running game. The bundle cache
// keeps its record (what depends on it, its reference count); only the file
// under it changes: the old bundle is unloaded, the new file opened in its place
// when the old one was open, and what the game holds of the old one refreshed
// from the new: data assets (effect and audio configurations among them) read
// again in place, so everything holding them sees the new values; atlases
// rebound to their tags, with the sprites that images show taken from the new
// atlas; audio clips of audio sources replaced. Old assets leave the asset store
// and go once nothing holds them.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "util/result.h"

namespace dev {

struct AtlasOfBundle {
    std::string tag;        // what sprites name it by
    std::string assetPath;  // its entry ("Assets/Linked/BundledRes/ui/icons.spriteatlas")
};

struct BundleReload {
    bool busy = false;  // an asynchronous load is using it: try again next frame
    bool wasOpen = false;
    size_t assets = 0;     // assets of the old bundle that were alive
    size_t refreshed = 0;  // objects and assets that now use the new content
};

// `project` holds the sources (data assets are read again from them). A failure
// naming the bundle or the file.
util::Result<BundleReload> ReloadBundle(const std::string& bundle, const std::filesystem::path& project,
                                        const std::vector<AtlasOfBundle>& atlases);

}  // namespace dev
