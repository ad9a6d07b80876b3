// The script-facing table "LuaJson".
#include "scripting/lua_json.h"

#include <lua.hpp>

#include "util/log.h"

int LuaJson::LuaDecode(lua_State* L) {
    // The type is tested strictly, so a number is not converted to text: decode(42) logs an error
    // and returns nil.
    if (lua_type(L, 1) != LUA_TSTRING) {
        util::LogError("[LuaJson] decode: expected a string, got {0}", luaL_typename(L, 1));
        lua_pushnil(L);
        return 1;
    }
    size_t length = 0;
    const char* json = lua_tolstring(L, 1, &length);
    PushDecoded(L, json, length);
    return 1;
}

int LuaJson::LuaUnEscape(lua_State* L) {
    size_t length = 0;
    // Unlike decode, this accepts a number as its text and raises a Lua error for other
    // non-strings.
    const char* text = luaL_checklstring(L, 1, &length);
    const std::string result = UnEscape({text, length});
    // The explicit length keeps NUL bytes inside the result.
    lua_pushlstring(L, result.data(), result.size());
    return 1;
}

void LuaJson::Register(lua_State* L) {
    static const luaL_Reg kFunctions[] = {
        {"decode", LuaDecode},
        {"encode", LuaEncode},
        {"UnEscape", LuaUnEscape},
        {nullptr, nullptr},
    };
    luaL_newlib(L, kFunctions);
    lua_setglobal(L, "LuaJson");
}
