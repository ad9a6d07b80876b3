#pragma once
// What a build will produce, worked out from the project before anything is
// written: every Lua module, loose file, bundle and scene with its source, and
// every collision or bad name found on the way.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pack/pack_project.h"
#include "pack/source_tree.h"
#include "util/result.h"

namespace pack {

struct PlannedFile {
    std::string name;          // manifest name and path below Resources/ ("files/<md5>", "config/a.json")
    std::string projectPath;   // "Assets/Code/Lua/main.lua"
    std::filesystem::path source;
};

struct PlannedBundle {
    std::string name;                 // manifest name (MD5 of baseName)
    std::string baseName;             // what the bundle rules gave
    std::vector<SourceFile> assets;   // relative to the bundled-resources folder, in order
};

struct PlannedScene {
    std::string name;                 // "Loader"
    std::string projectPath;
    std::filesystem::path source;
};

struct BundledScene {
    std::string name;
    std::string bundle;
};

// A sprite atlas inside a bundle: listed among the manifest's sprite packs,
// so images that name its tag find it.
struct BundledAtlas {
    std::string tag;       // the atlas's "tag", else its file name
    std::string realName;  // asset path ("ui/bg.spriteatlas")
    std::string bundle;
    std::optional<std::vector<std::string>> packable;  // the atlas's optional "packable" paths
};

struct ContentPlan {
    std::vector<PlannedFile> luaModules;
    std::vector<PlannedFile> resourceFiles;   // listed in the manifest, location Resource
    std::vector<PlannedFile> unpacked;        // DoNotPack assets: built-in resources outside the manifest
    std::vector<PlannedBundle> bundles;       // by name
    std::vector<PlannedScene> scenes;         // the package's Scenes/
    std::vector<BundledScene> bundledScenes;  // scenes inside bundles, for the manifest
    std::vector<BundledAtlas> bundledAtlases;  // sprite atlases inside bundles, for the manifest

    // A failure naming the file on bad input.
    static util::Result<ContentPlan> Make(const PackProject& project);
};

constexpr const char* kSceneSuffix = ".scene.json";
constexpr const char* kAtlasSuffix = ".spriteatlas";
constexpr const char* kStartScene = "Loader";

}  // namespace pack
