/*
 * Adds the core module to the Lua bindings through the SALVO macros.
 */
#include "core/register.h"

#include "lua/lua_class.h"

SALVO_LUA_DECLARE_MODULE(core);

namespace core {

void RegisterLua() { SALVO_LUA_ADD_MODULE(core); }

}  // namespace core
