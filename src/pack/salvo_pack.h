#pragma once
// The content builder: turns a project folder into an app package (docs/package.md)
// and a content release for one version and platform (docs/release.md).
// The same project gives byte-identical output on every run.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "util/result.h"

namespace pack {

struct PackOptions {
    std::string project;              // the project folder
    std::string out;                  // receives OUT/package and OUT/release
    std::string version;              // "1.0.1010"; empty: the build's version (GameVersion::code)
    std::string platform = "android"; // the release's platform folder
    std::string resRoot;              // ResRoot of the version record; empty: the server fills it in
    bool appArchive = false;          // also OUT/package.apk, the package as one ZIP archive (app_archive.h)
    // A private key file (release_keys.h): the release is signed, its entries
    // carry SHA-256 digests. Empty: an unsigned release, as before.
    std::string signKey;
    // With signKey: the release statement expires this many days after the
    // build (the one output that then depends on the time of the build).
    std::optional<int32_t> expiresDays;
    // Public key files (release.pub): the package trusts these keys and no
    // others (package/build.json, core/build_keys.h), and its manifest carries
    // the entries' digests. Refused without signKey, or when signKey is not
    // among them, unless allowUnsigned: such a package refuses its own release.
    std::vector<std::string> trustKeys;
    bool allowUnsigned = false;
    // Check the content only (content_check.h): nothing is written, OUT is not needed.
    bool checkOnly = false;
    bool strict = false;  // unknown fields and keys fail the check too
};

struct PackSummary {
    size_t luaModules = 0;
    size_t files = 0;          // loose files in the manifest, Lua modules included
    size_t bundles = 0;
    size_t scenes = 0;         // scenes of the package's Scenes/ folder
    uint32_t manifestChecksum = 0;
    std::string version;       // "1.0.1010"
    size_t checkedFiles = 0;   // Lua files, descriptions and settings the check read
    size_t warnings = 0;
};

class SalvoPack final {
public:
    // Called after each finished item: items done, items in all, what was done.
    using Progress = std::function<void(size_t done, size_t total, const std::string& item)>;

    // Checks the content, then builds both trees and moves them into place. Each
    // finding of the check is one line; an error among them fails the build. On bad
    // input: a failure naming the file, its text logged as one error line, and OUT
    // left as it was (no new trees, no staging folder).
    static util::Result<PackSummary> Build(const PackOptions& options, const Progress& progress = {});
};

}  // namespace pack
