/*
 * Adds the `platform` module to Lua when RegisterLua is called.
 */
#include "platform/register.h"

#include "lua/lua_class.h"

SALVO_LUA_DECLARE_MODULE(platform);

namespace platform {

void RegisterLua() { SALVO_LUA_ADD_MODULE(platform); }

}  // namespace platform
