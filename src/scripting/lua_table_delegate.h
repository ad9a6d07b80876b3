#pragma once
// The binding through which framework components call functions of a Lua
// table by name. A presence cache remembers whether the table holds a function
// under a name, so a missing function costs no table lookup on later calls;
// only Bind empties it (a function added or removed afterwards is not seen
// until the next Bind). Calls run protected: a script error is logged with its
// traceback and the call yields the type's default.
#include <string>
#include <unordered_map>

#include "lua/lua_ref.h"

class LuaTableDelegate {
public:
    LuaTableDelegate() = default;

    void Bind(lua::LuaTable table);
    bool HasFunc(const std::string& funName);

    // table[funName](args...) when HasFunc; the table itself is not passed.
    template <class... A>
    void Action(const std::string& funName, const A&... args) {
        if (HasFunc(funName)) _delegate.Call<void>(funName, args...);
    }
    // Its first result as R; R's default (false, 0, null) when the function is missing.
    template <class R, class... A>
    R CallLua(const std::string& funName, const A&... args) {
        if (!HasFunc(funName)) return R{};
        return _delegate.Call<R>(funName, args...).value;
    }

    // As Action and CallLua, with a failure handed back instead of logged.
    template <class... A>
    lua::CallResult<void> TryAction(const std::string& funName, const A&... args) {
        if (!HasFunc(funName)) return {true, {}};
        lua::QuietFailures quiet;
        return _delegate.Call<void>(funName, args...);
    }
    template <class R, class... A>
    lua::CallResult<R> TryCall(const std::string& funName, const A&... args) {
        if (!HasFunc(funName)) return {true, R{}, {}};
        lua::QuietFailures quiet;
        return _delegate.Call<R>(funName, args...);
    }

    const lua::LuaTable& table() const { return _delegate; }

private:
    lua::LuaTable _delegate;
    std::unordered_map<std::string, bool> _quick;
};
