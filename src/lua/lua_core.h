#pragma once
// State shared by one environment and every reference into it (internal to scripting/lua).
// References hold it by shared_ptr so they can tell, after Dispose, that L is gone.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "lua/lua_env.h"
#include "lua/lua_name_cache.h"

namespace lua::detail {

struct EnvCore : std::enable_shared_from_this<EnvCore> {
    lua_State* L = nullptr;  // null once closed
    bool closing = false;    // finalizers of lua_close are running

    std::vector<int> pendingUnrefs;  // references dropped by C++, released on Tick
    std::vector<int> classMeta;      // registry refs of the instance metatables, by ClassInfo::index
    std::vector<const void*> classMetaPtr;
    int handleCache = -2;  // registry ref of the weak-valued identity -> handle table
    int vector3Meta = -2;
    const void* vector3MetaPtr = nullptr;
    int vector2Meta = -2;
    const void* vector2MetaPtr = nullptr;

    NameCache names;  // the names of fields C++ calls

    std::unordered_set<DelegateBridge*> bridges;
    struct CustomLoader {
        LuaEnv::Loader load;
        LuaEnv::ModuleFiles files;
    };
    std::vector<std::unique_ptr<CustomLoader>> loaders;

    bool Open() const { return L != nullptr && !closing; }
    void Unref(int ref);
    void ReleasePending();

    static EnvCore& From(lua_State* L);
};

// Keys marking the metatables of handles (value: the ClassInfo) and of class and
// enumeration tables (value: the TypeDesc). Only the addresses matter.
extern const char kClassTag;
extern const char kTypeTag;

int HandleGc(lua_State* L);
// Message handler of protected calls: the message with a traceback.
int Traceback(lua_State* L);

// "file:line" of the innermost Lua code on the stack of the lua_State given (for
// util::ScriptCallScope); empty when no Lua code is running.
std::string CallingScriptLine(void* state);

// Builds the class tables of every registered class in a fresh state.
void InstallClasses(lua_State* L, EnvCore& core);
// Vector3 and Vector2.
void InstallVector3(lua_State* L, EnvCore& core);
// Runs the registered modules once.
void RunModules();

}  // namespace lua::detail
