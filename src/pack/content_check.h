#pragma once
// The content check every pack runs first (and `salvo-pack --check` runs alone):
// every Lua file compiled by Lua's own parser, every scene, prefab, data asset,
// sprite atlas and the settings file parsed and checked against the classes the
// floors register (engine/description_check.h), asset paths looked up among the
// project's files. One line per finding, "file:line:column: error: message".
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace pack {

struct ContentCheck {
    std::vector<std::string> lines;  // in file order, then text order
    size_t files = 0;                // files checked
    size_t errors = 0;
    size_t warnings = 0;  // unknown fields and keys; errors when strict

    // Checks the project below root; `strict` counts warnings as errors.
    static ContentCheck Run(const std::filesystem::path& root, bool strict);
};

}  // namespace pack
