/*
 * Registers a single static null test, taking one argument, for scripts.
 */
#include "lua/engine_object_extension.h"

#include "lua/lua_class.h"

SALVO_LUA_MODULE(engine_object_extension) {
    lua::Class<EngineObjectExtension>("EngineObjectExtention").Static("IsNull", &EngineObjectExtension::IsNull, "o");
}
