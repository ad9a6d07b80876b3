/*
 * Turns a Lua module name into the hashed asset path that Load reads and into the readable source
 * path used for naming chunks. Each conversion edits its own copy of the name.
 */
#include "scripting/lua_file_picker.h"

#include "core/defines.h"
#include "loading/buffer_asset.h"
#include "loading/xloader.h"
#include "util/ghelper.h"
#include "util/log.h"

std::string LuaFilePicker::AssetPath(std::string_view fn) {
    std::string m(fn);
    for (char& c : m)
        if (c == '.' || c == '/') c = '+';
    return "files/" + GHelper::Md5Sum(m);
}

std::string LuaFilePicker::SourceFile(std::string_view fn) {
    std::string relative(fn);
    // Slashes stay as they are, and the name must come without its extension: "a.lua" would become
    // "a/lua.lua".
    for (char& c : relative)
        if (c == '.') c = '/';
    return Defines::LuaSourcePath + "/" + relative + ".lua";
}

const char* LuaFilePicker::Searched() {
    return "the game's scripts (the writable data folder, the built-in resources and the bundles)";
}

std::optional<std::vector<std::uint8_t>> LuaFilePicker::Load(std::string_view fn) {
    util::LogVerbose("LuasLoader {0}", fn);
    std::shared_ptr<BufferAsset> asset = XLoader::Load<BufferAsset>(AssetPath(fn));
    if (!asset) return std::nullopt;
    return asset->bytes();
}
