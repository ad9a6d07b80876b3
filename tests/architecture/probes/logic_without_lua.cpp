// Compiled with the view of the manifest floor's logic: the Lua runtime is not
// beneath it (only its bindings, salvo_manifest_lua, stand on it), so neither the
// runtime's headers nor Lua's own are found.
#include "lua/lua_ref.h"

int FloorProbeLogicWithoutLua() { return sizeof(lua::LuaRef) > 0 ? 1 : 0; }
