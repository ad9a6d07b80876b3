/*
 * Adds the two Lua modules declared here, effects before effects_tracks, when RegisterLua is
 * called.
 */
#include "effects/register.h"

#include "lua/lua_class.h"

SALVO_LUA_DECLARE_MODULE(effects);
SALVO_LUA_DECLARE_MODULE(effects_tracks);

namespace effects {

void RegisterLua() {
    SALVO_LUA_ADD_MODULE(effects);
    SALVO_LUA_ADD_MODULE(effects_tracks);
}

}  // namespace effects
