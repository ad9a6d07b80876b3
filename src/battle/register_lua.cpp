/*
 * Adds the battle module's script bindings to Lua through RegisterLua.
 */
#include "battle/register.h"

#include "lua/lua_class.h"

SALVO_LUA_DECLARE_MODULE(battle);

namespace battle {

void RegisterLua() { SALVO_LUA_ADD_MODULE(battle); }

}  // namespace battle
