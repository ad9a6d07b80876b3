/*
 * Declares the loading Lua module, defined elsewhere, so RegisterLua can add it.
 */
#include "loading/register.h"

#include "lua/lua_class.h"

SALVO_LUA_DECLARE_MODULE(loading);

namespace loading {

void RegisterLua() { SALVO_LUA_ADD_MODULE(loading); }

}  // namespace loading
