#pragma once
// IsNull for scripts: true for nil and for engine objects the engine has destroyed.
// Scripts call it as obj:IsNull() on every framework object, as the global IsNull(obj)
// or as EngineObjectExtention.IsNull(obj) (the script name, spelt as scripts know it).
#include "lua/lua_stack.h"

class EngineObjectExtension final {
public:
    static bool IsNull(lua::AnyObject o) { return o.IsNull(); }
};
