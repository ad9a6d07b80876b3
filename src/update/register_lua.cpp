/*
 * Hands three Lua modules of the update code over by name, each declared at global scope before
 * use.
 */
#include "update/register.h"

#include "lua/lua_class.h"

SALVO_LUA_DECLARE_MODULE(update_background);
SALVO_LUA_DECLARE_MODULE(update_download);
SALVO_LUA_DECLARE_MODULE(update);

namespace update {

void RegisterLua() {
    SALVO_LUA_ADD_MODULE(update_background);
    SALVO_LUA_ADD_MODULE(update_download);
    SALVO_LUA_ADD_MODULE(update);
}

}  // namespace update
