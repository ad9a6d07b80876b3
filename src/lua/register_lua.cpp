/*
 * Makes a set of Lua modules known to the process: each name is declared by a macro at global
 * scope, then added by RegisterLua under the same name. The two lists have to match, so a new
 * module needs a line in both.
 */
#include "lua/register.h"

#include "lua/lua_class.h"

SALVO_LUA_DECLARE_MODULE(debug_panel);
SALVO_LUA_DECLARE_MODULE(engine_audio);
SALVO_LUA_DECLARE_MODULE(engine_fx);
SALVO_LUA_DECLARE_MODULE(engine_objects);
SALVO_LUA_DECLARE_MODULE(engine_object_extension);
SALVO_LUA_DECLARE_MODULE(engine_physics);
SALVO_LUA_DECLARE_MODULE(engine_random);
SALVO_LUA_DECLARE_MODULE(engine_services);
SALVO_LUA_DECLARE_MODULE(engine_ui);
SALVO_LUA_DECLARE_MODULE(engine_ui_scroll);

namespace lua {

void RegisterLua() {
    SALVO_LUA_ADD_MODULE(debug_panel);
    SALVO_LUA_ADD_MODULE(engine_audio);
    SALVO_LUA_ADD_MODULE(engine_fx);
    SALVO_LUA_ADD_MODULE(engine_objects);
    SALVO_LUA_ADD_MODULE(engine_object_extension);
    SALVO_LUA_ADD_MODULE(engine_physics);
    SALVO_LUA_ADD_MODULE(engine_random);
    SALVO_LUA_ADD_MODULE(engine_services);
    SALVO_LUA_ADD_MODULE(engine_ui);
    SALVO_LUA_ADD_MODULE(engine_ui_scroll);
}

}  // namespace lua
