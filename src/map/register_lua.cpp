/*
 * Puts the map module into Lua when RegisterLua is called.
 */
#include "map/register.h"

#include "lua/lua_class.h"

SALVO_LUA_DECLARE_MODULE(map);

namespace map {

void RegisterLua() { SALVO_LUA_ADD_MODULE(map); }

}  // namespace map
