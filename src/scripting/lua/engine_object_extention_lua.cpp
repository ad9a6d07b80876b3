/*
 * Registers IsNull for scripts as a static function of EngineObjectExtention.
 */
#include "scripting/lua/engine_object_extention.h"

#include "scripting/lua/lua_class.h"

SALVO_LUA_MODULE(engine_object_extention) {
    lua::Class<EngineObjectExtention>("EngineObjectExtention").Static("IsNull", &EngineObjectExtention::IsNull);
}
