/*
 * Declares the Lua modules and adds them; a new module needs both lines, under the same name.
 */
#include "scripting/register.h"

#include "lua/lua_class.h"

SALVO_LUA_DECLARE_MODULE(bridges);
SALVO_LUA_DECLARE_MODULE(lua_json);
SALVO_LUA_DECLARE_MODULE(xlua_helper);

namespace scripting {

void RegisterLua() {
    SALVO_LUA_ADD_MODULE(bridges);
    SALVO_LUA_ADD_MODULE(lua_json);
    SALVO_LUA_ADD_MODULE(xlua_helper);
}

}  // namespace scripting
