#pragma once
// The module loader the host installs in every Lua environment: a module name
// becomes the bytes of its script. A module is the asset "files/" + MD5 of its
// name with "." and "/" turned into "+" (docs/package.md), loaded as a
// BufferAsset through XLoader, so the manifest decides whether it comes from
// the writable data folder, the built-in resources or a bundle.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LuaFilePicker final {
public:
    // The script's bytes, unchanged (source or precompiled chunk), or nothing
    // when no such module exists (the Lua runtime then tries its other loaders).
    static std::optional<std::vector<std::uint8_t>> Load(std::string_view fn);

    // "files/<md5>" for a module name: a.b.c and a/b/c both hash "a+b+c".
    static std::string AssetPath(std::string_view fn);

    // The project file a module was packed from: a.b.c -> "Assets/Code/Lua/a/b/c.lua".
    // Chunks are named after it, so errors and tracebacks name the file to open.
    static std::string SourceFile(std::string_view fn);
    // Where Load looks, for the message of a missing module.
    static const char* Searched();
};
