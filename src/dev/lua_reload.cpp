#include "dev/lua_reload.h"

#include <unordered_set>

#include <lua.hpp>

namespace dev {

namespace {

std::string FirstLine(lua_State* L, int index) {
    const char* text = lua_tostring(L, index);
    std::string line = text ? text : "error object is not a string";
    if (const size_t end = line.find('\n'); end != std::string::npos) line.resize(end);
    return line;
}

// Keeps the stack where it was on every way out.
struct StackGuard {
    lua_State* L;
    int top;
    explicit StackGuard(lua_State* state) : L(state), top(lua_gettop(state)) {}
    ~StackGuard() { lua_settop(L, top); }
};

class Merger {
public:
    // `map` (absolute index): old function -> new function, new table -> kept table.
    Merger(lua_State* L, int map, bool newValuesWin) : L_(L), map_(map), newValuesWin_(newValuesWin) {}

    // Merges the table at `fresh` into the one at `kept` (absolute indices).
    void Merge(int kept, int fresh) {
        if (!merged_.insert(lua_topointer(L_, fresh)).second) return;
        luaL_checkstack(L_, 8, "module reload");
        Map(fresh, kept);
        lua_pushnil(L_);
        while (lua_next(L_, fresh) != 0) {  // key -2, new value -1
            const int value = lua_gettop(L_);
            lua_pushvalue(L_, value - 1);
            lua_rawget(L_, kept);  // old value
            const int old = lua_gettop(L_);
            const int newType = lua_type(L_, value);
            const int oldType = lua_type(L_, old);
            if (newType == LUA_TFUNCTION) {
                if (oldType == LUA_TFUNCTION && !lua_rawequal(L_, old, value)) {
                    Map(old, value);
                    ++swapped;
                }
                Set(kept, value - 1, value);
            } else if (newType == LUA_TTABLE && oldType == LUA_TTABLE) {
                if (!lua_rawequal(L_, old, value)) Merge(old, value);
            } else if (oldType == LUA_TNIL || newValuesWin_) {
                Set(kept, value - 1, value);
            }
            lua_settop(L_, value - 1);
        }
        // Functions the new source dropped go; the table's other values are state.
        lua_pushnil(L_);
        while (lua_next(L_, kept) != 0) {
            if (lua_type(L_, -1) == LUA_TFUNCTION) {
                lua_pushvalue(L_, -2);
                lua_rawget(L_, fresh);
                const bool dropped = lua_isnil(L_, -1);
                lua_pop(L_, 1);
                if (dropped) {
                    lua_pushvalue(L_, -2);
                    lua_pushnil(L_);
                    lua_rawset(L_, kept);  // assigning an existing field is allowed during the walk
                }
            }
            lua_pop(L_, 1);
        }
        const int top = lua_gettop(L_);
        const bool freshMeta = lua_getmetatable(L_, fresh) != 0;
        const bool keptMeta = lua_getmetatable(L_, kept) != 0;
        if (freshMeta && keptMeta) {
            if (!lua_rawequal(L_, -1, -2)) Merge(lua_gettop(L_), lua_gettop(L_) - 1);
        } else if (freshMeta) {
            lua_pushvalue(L_, top + 1);
            lua_setmetatable(L_, kept);
        }
        lua_settop(L_, top);
    }

    size_t swapped = 0;

private:
    void Map(int from, int to) {
        lua_pushvalue(L_, from);
        lua_pushvalue(L_, to);
        lua_rawset(L_, map_);
    }
    void Set(int table, int key, int value) {
        lua_pushvalue(L_, key);
        lua_pushvalue(L_, value);
        lua_rawset(L_, table);
    }

    lua_State* L_;
    int map_;
    bool newValuesWin_;
    std::unordered_set<const void*> merged_;
};

// Walks the heap from the registry without recursion (a work list on the Lua
// stack would overflow on long chains) and replaces every value found in the map.
class Repointer {
public:
    Repointer(lua_State* L, int map) : L_(L), map_(map) {
        lua_newtable(L_);
        work_ = lua_gettop(L_);
    }

    size_t Run() {
        lua_pushvalue(L_, LUA_REGISTRYINDEX);
        Push(-1);
        lua_pop(L_, 1);
        while (head_ < tail_) {
            lua_rawgeti(L_, work_, ++head_);
            Visit(lua_gettop(L_));
            lua_pop(L_, 1);
        }
        return moved_;
    }

private:
    // The mapped value of the value at `index` pushed (true), or nothing pushed.
    bool Mapped(int index) {
        const int type = lua_type(L_, index);
        if (type != LUA_TFUNCTION && type != LUA_TTABLE) return false;
        lua_pushvalue(L_, index);
        lua_rawget(L_, map_);
        if (!lua_isnil(L_, -1)) return true;
        lua_pop(L_, 1);
        return false;
    }

    void Push(int index) {
        const int type = lua_type(L_, index);
        if (type != LUA_TFUNCTION && type != LUA_TTABLE && type != LUA_TTHREAD) return;
        if (type == LUA_TTHREAD && lua_tothread(L_, index) == L_) return;  // the caller's own stack
        const void* p = lua_topointer(L_, index);
        if (p == lua_topointer(L_, map_) || p == lua_topointer(L_, work_)) return;
        if (!seen_.insert(p).second) return;
        lua_pushvalue(L_, index);
        lua_rawseti(L_, work_, ++tail_);
    }

    // The locals of a suspended coroutine's calls, and what a coroutine that has not
    // started yet will call: `local step = M.Step` in a frame task calls the new one.
    void VisitThread(lua_State* co) {
        lua_Debug ar;
        if (lua_status(co) == LUA_OK && lua_gettop(co) > 0 && lua_getstack(co, 0, &ar) == 0) {
            for (int i = 1; i <= lua_gettop(co); ++i) {
                lua_pushvalue(co, i);
                lua_xmove(co, L_, 1);
                if (Mapped(-1)) {
                    lua_xmove(L_, co, 1);
                    lua_replace(co, i);
                    ++moved_;
                }
                Push(-1);
                lua_pop(L_, 1);
            }
            return;
        }
        if (lua_status(co) != LUA_YIELD) return;  // dead, or failed
        for (int level = 0; lua_getstack(co, level, &ar) != 0; ++level) {
            // The function running at this level: its upvalues are what it calls next.
            if (lua_checkstack(co, 2) && lua_getinfo(co, "f", &ar) != 0) {
                lua_xmove(co, L_, 1);
                Push(-1);
                lua_pop(L_, 1);
            }
            for (int n = 1; lua_checkstack(co, 2) && lua_getlocal(co, &ar, n) != nullptr; ++n) {
                lua_xmove(co, L_, 1);
                if (Mapped(-1)) {
                    lua_xmove(L_, co, 1);
                    lua_setlocal(co, &ar, n);
                    ++moved_;
                }
                Push(-1);
                lua_pop(L_, 1);
            }
        }
    }

    void Visit(int object) {
        luaL_checkstack(L_, 8, "module reload");
        if (lua_type(L_, object) == LUA_TTHREAD) return VisitThread(lua_tothread(L_, object));
        if (lua_type(L_, object) == LUA_TTABLE) {
            lua_pushnil(L_);
            while (lua_next(L_, object) != 0) {  // key, value
                if (Mapped(-1)) {                // key, value, mapped
                    lua_pushvalue(L_, -3);
                    lua_pushvalue(L_, -2);
                    lua_rawset(L_, object);  // an existing key: allowed during the walk
                    lua_replace(L_, -2);     // key, mapped
                    ++moved_;
                }
                Push(-1);
                Push(-2);
                lua_pop(L_, 1);
            }
            if (lua_getmetatable(L_, object)) {
                Push(-1);
                lua_pop(L_, 1);
            }
            return;
        }
        for (int i = 1; lua_getupvalue(L_, object, i) != nullptr; ++i) {  // the upvalue
            if (Mapped(-1)) {                                             // upvalue, mapped
                lua_pushvalue(L_, -1);
                lua_setupvalue(L_, object, i);
                lua_replace(L_, -2);
                ++moved_;
            }
            Push(-1);
            lua_pop(L_, 1);
        }
    }

    lua_State* L_;
    int map_;
    int work_ = 0;
    lua_Integer head_ = 0, tail_ = 0;
    size_t moved_ = 0;
    std::unordered_set<const void*> seen_;
};

}  // namespace

util::Status CompileModule(lua_State* L, const std::string& chunkName, std::string_view source) {
    StackGuard guard(L);
    const std::string name = "@" + chunkName;
    if (luaL_loadbufferx(L, source.data(), source.size(), name.c_str(), "t") != LUA_OK)
        return util::Failure{FirstLine(L, -1)};
    return {};
}

util::Result<ScriptReload> ReloadModule(lua_State* L, const std::string& module, const std::string& chunkName,
                                        std::string_view source) {
    StackGuard guard(L);
    luaL_checkstack(L, 16, "module reload");
    const std::string name = "@" + chunkName;
    if (luaL_loadbufferx(L, source.data(), source.size(), name.c_str(), "t") != LUA_OK)
        return util::Failure{FirstLine(L, -1)};
    const int chunk = lua_gettop(L);
    ScriptReload report;
    lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    const int loaded = lua_gettop(L);
    lua_getfield(L, loaded, module.c_str());
    const int old = lua_gettop(L);
    if (lua_isnil(L, old)) return report;  // its first require will read the new file
    report.wasLoaded = true;

    // As require runs it: the module's name and where it came from.
    lua_pushvalue(L, chunk);
    lua_pushstring(L, module.c_str());
    lua_pushstring(L, chunkName.c_str());
    if (lua_pcall(L, 2, 1, 0) != LUA_OK) return util::Failure{FirstLine(L, -1)};
    const int fresh = lua_gettop(L);
    if (lua_isnil(L, fresh)) {
        lua_pushboolean(L, 1);
        lua_replace(L, fresh);
    }

    lua_newtable(L);
    const int map = lua_gettop(L);
    if (lua_istable(L, old) && lua_istable(L, fresh)) {
        lua_getfield(L, fresh, "__reload");
        if (lua_isfunction(L, -1)) {
            report.hook = true;
            lua_pushvalue(L, old);
            if (lua_pcall(L, 1, 0, 0) != LUA_OK) return util::Failure{FirstLine(L, -1)};
        } else {
            lua_pop(L, 1);
        }
        Merger merger(L, map, report.hook);
        merger.Merge(old, fresh);
        report.functionsSwapped = merger.swapped;
        // The table the game holds stays the module.
        lua_pushvalue(L, old);
        lua_setfield(L, loaded, module.c_str());
    } else {
        if (lua_isfunction(L, old) && lua_isfunction(L, fresh)) {
            lua_pushvalue(L, old);
            lua_pushvalue(L, fresh);
            lua_rawset(L, map);
            report.functionsSwapped = 1;
        }
        lua_pushvalue(L, fresh);
        lua_setfield(L, loaded, module.c_str());
    }
    report.referencesMoved = Repointer(L, map).Run();
    return report;
}

}  // namespace dev
