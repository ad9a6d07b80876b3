/*
 * Answers whether the bound Lua table holds a function, asking the table once per non-empty name
 * and reading later answers from the map.
 */
#include "scripting/lua_table_delegate.h"

void LuaTableDelegate::Bind(lua::LuaTable table) {
    _delegate = std::move(table);
    _quick.clear();
}

bool LuaTableDelegate::HasFunc(const std::string& funName) {
    if (!funName.empty()) {
        auto it = _quick.find(funName);
        if (it != _quick.end()) return it->second;
    }
    // Returns before anything is stored, so only answers from a real table are remembered.
    if (!_delegate.IsTable()) return false;
    const bool has = _delegate.HasFunction(funName);
    // An empty name is looked up anew each time.
    if (!funName.empty()) _quick.emplace(funName, has);
    return has;
}
