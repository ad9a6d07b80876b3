// LuaJson in every Lua environment. Its functions work on the Lua stack itself
// (tables in and out, errors raised to the script), so they are bound as they
// are rather than through argument conversion.
#include "lua/lua_class.h"
#include "scripting/lua_json.h"

namespace {

template <int (*F)(lua_State*)>
int Raw(lua_State* L, const lua::Function&) {
    return F(L);
}

void AddRaw(lua::ClassInfo& info, std::string_view name, lua::Invoke invoke) {
    lua::FunctionSet& set = lua::detail::SetIn(info.statics, name, info);
    lua::Function fn;
    fn.invoke = invoke;
    fn.name = &set.qualified;
    set.overloads = {fn};  // one overload: called without matching
}

}  // namespace

SALVO_LUA_MODULE(lua_json) {
    lua::Class<LuaJson> cls("LuaJson");
    lua::ClassInfo& info = lua::detail::ClassFor<LuaJson>();
    AddRaw(info, "decode", &Raw<&LuaJson::LuaDecode>);
    AddRaw(info, "encode", &Raw<&LuaJson::LuaEncode>);
    AddRaw(info, "UnEscape", &Raw<&LuaJson::LuaUnEscape>);
}
