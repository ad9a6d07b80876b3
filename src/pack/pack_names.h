#pragma once
// Names the content builder derives from project paths, and the checks every
// name must pass before it becomes a path inside the package or the release.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pack {

// A relative path of plain elements separated by "/": no root, no empty, "." or
// ".." element, no backslash, drive colon or control character. Such a name
// stays inside any folder it is joined to, on every platform the game ships to.
bool IsSafeRelativePath(std::string_view path);

// Why a file of the built-in resources cannot have this name, or nothing. Every
// name must differ from the built-in "manifest"; a `served` file (listed in the
// manifest) is also fetched by its name, in a URL the game does not escape, and
// installed under it in the device's writable data folder beside the game's own
// files ("manifest", "manifest.tmp", "preferences", "bundle/", "act_cache/", "*.temp").
std::optional<std::string> ReservedName(std::string_view name, bool served);

// The key the manifest's fast index files a path under: the path without the
// extension of its last element.
std::string_view FastIndexKey(std::string_view path);

// The module a source below the Lua folder defines: "a/b/c.lua" is "a.b.c";
// nothing for a file that is not a ".lua" source.
std::optional<std::string> LuaModuleOf(std::string_view relativePath);
// Where the module loader looks for a module: "files/" + MD5 of the module name
// with "." and "/" turned into "+".
std::string LuaAssetName(std::string_view module);

// A bundle list names a bundle by its manifest name (32 lowercase hex digits)
// or by the base name the rules give before hashing ("ui_icons"); the manifest name.
std::string BundleNameFromList(const std::string& listed);
bool IsManifestBundleName(std::string_view name);

// "1.0.1010" as a version code (main 100, sub 1010); nothing unless it is three
// plain decimal numbers with the middle one below 100 and the last below 10000.
std::optional<int32_t> ParseVersionCode(std::string_view text);

// The platform folders a release can be built for.
bool IsKnownPlatform(std::string_view platform);

}  // namespace pack
