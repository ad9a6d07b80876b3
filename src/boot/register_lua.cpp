/*
 * Adds the boot Lua modules; each needs a declaration at global scope and an add call under the
 * same name.
 */
#include "boot/register.h"

#include "lua/lua_class.h"

SALVO_LUA_DECLARE_MODULE(boot_ui);
SALVO_LUA_DECLARE_MODULE(debug_overlays);
SALVO_LUA_DECLARE_MODULE(game);
SALVO_LUA_DECLARE_MODULE(screen_fit);

namespace boot {

void RegisterLua() {
    SALVO_LUA_ADD_MODULE(boot_ui);
    SALVO_LUA_ADD_MODULE(debug_overlays);
    SALVO_LUA_ADD_MODULE(game);
    SALVO_LUA_ADD_MODULE(screen_fit);
}

}  // namespace boot
