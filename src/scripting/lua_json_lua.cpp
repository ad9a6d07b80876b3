// LuaJson in every Lua environment. Its functions work on the Lua stack itself
// (tables in and out, errors raised to the script), so they are bound as they
// are rather than through argument conversion.
#include <lua.hpp>

#include "lua/lua_class.h"
#include "scripting/lua_json.h"
#include "util/log.h"

namespace {

// The generic value tree back in Lua: plain data (null -> nil, arrays as sequences).
void PushValue(lua_State* L, const LuaJson::Value& v) {
    struct Visitor {
        lua_State* L;
        void operator()(std::nullptr_t) const { lua_pushnil(L); }
        void operator()(bool b) const { lua_pushboolean(L, b); }
        void operator()(int64_t i) const { lua_pushinteger(L, static_cast<lua_Integer>(i)); }
        void operator()(double d) const { lua_pushnumber(L, d); }
        void operator()(const std::string& s) const { lua_pushlstring(L, s.data(), s.size()); }
        void operator()(const LuaJson::Value::Array& a) const {
            lua_createtable(L, static_cast<int>(a.size()), 0);
            for (std::size_t i = 0; i < a.size(); ++i) {
                PushValue(L, a[i]);
                lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
            }
        }
        void operator()(const LuaJson::Value::Object& o) const {
            lua_createtable(L, 0, static_cast<int>(o.size()));
            for (const auto& m : o) {
                lua_pushlstring(L, m.key.data(), m.key.size());
                PushValue(L, m.value);
                lua_rawset(L, -3);
            }
        }
    };
    luaL_checkstack(L, 4, "LuaJson: value too deep");
    std::visit(Visitor{L}, v.data);
}

// ParseTable / ParseValue: the conversion step of encode, handed back as plain data.
// A value that cannot be converted is one error line and nil.
template <bool TableOnly>
int Parse(lua_State* L) {
    std::string error;
    if (TableOnly && lua_type(L, 1) != LUA_TTABLE) {
        util::LogError("[LuaJson] ParseTable: table expected, got {0}", luaL_typename(L, 1));
        lua_pushnil(L);
        return 1;
    }
    auto value = TableOnly ? LuaJson::ParseTable(L, 1, &error) : LuaJson::ParseValue(L, 1, &error);
    if (!value) {
        util::LogError("[LuaJson] {0}: {1}", TableOnly ? "ParseTable" : "ParseValue", error);
        lua_pushnil(L);
        return 1;
    }
    PushValue(L, *value);
    return 1;
}

}  // namespace

SALVO_LUA_MODULE(lua_json) {
    lua::Class<LuaJson>("LuaJson")
        .RawStatic("decode", &LuaJson::LuaDecode, "json: string", "table?")
        .RawStatic("encode", &LuaJson::LuaEncode, "table: table", "string")
        .RawStatic("UnEscape", &LuaJson::LuaUnEscape, "text: string", "string")
        .RawStatic("ParseTable", &Parse<true>, "table: table", "table?")
        .RawStatic("ParseValue", &Parse<false>, "value: any", "any");
}
