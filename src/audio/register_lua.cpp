/*
 * Adds the audio module's script bindings to Lua through RegisterLua.
 */
#include "audio/register.h"

#include "lua/lua_class.h"

SALVO_LUA_DECLARE_MODULE(audio);

namespace audio {

void RegisterLua() { SALVO_LUA_ADD_MODULE(audio); }

}  // namespace audio
