/*
 * Declares the manifest Lua module and adds it on request.
 */
#include "manifest/register.h"

#include "lua/lua_class.h"

SALVO_LUA_DECLARE_MODULE(manifest);

namespace manifest {

void RegisterLua() { SALVO_LUA_ADD_MODULE(manifest); }

}  // namespace manifest
