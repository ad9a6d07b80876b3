#pragma once
// IsNull for scripts: true for nil and for engine objects the engine has destroyed.
// Scripts call it as obj:IsNull() on every framework object, as the global IsNull(obj)
// or as EngineObjectExtention.IsNull(obj).
#include "scripting/lua/lua_stack.h"

class EngineObjectExtention final {
public:
    static bool IsNull(lua::AnyObject o) { return o.IsNull(); }
};
