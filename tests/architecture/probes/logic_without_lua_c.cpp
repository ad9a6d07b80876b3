// Compiled with the view of the manifest floor's logic: Lua's own header is not on
// its include path either.
#include <lua.hpp>

int FloorProbeLogicWithoutLuaHeaders() { return LUA_VERSION_NUM; }
