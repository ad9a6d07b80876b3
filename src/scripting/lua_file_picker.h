#pragma once
// The module loader the host installs in every Lua environment: a module name
// becomes the bytes of its script. A module is stored as "files/" + MD5 of its
// name with "." and "/" turned into "+" (docs/package.md); the writable data
// folder (scripts the hot update installed) wins over the packaged data folder.
//
// Stand-in until the asset loader serves scripts through the manifest: keep
// the interface, replace this file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LuaFilePicker final {
public:
    // The script's bytes, or nothing when no such module exists (the Lua
    // runtime then tries its other loaders).
    static std::optional<std::vector<std::uint8_t>> Load(std::string_view fn);

    // "files/<md5>" for a module name: a.b.c and a/b/c both hash "a+b+c".
    static std::string AssetPath(std::string_view fn);
};
