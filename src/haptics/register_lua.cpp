/*
 * Makes the haptics script bindings available once RegisterLua is called.
 */
#include "haptics/register.h"

#include "lua/lua_class.h"

SALVO_LUA_DECLARE_MODULE(haptics);

namespace haptics {

void RegisterLua() { SALVO_LUA_ADD_MODULE(haptics); }

}  // namespace haptics
