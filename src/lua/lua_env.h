#pragma once
// One Lua runtime: the standard libraries, every registered framework class, Vector3,
// IsNull, and the custom module loaders.
//
// Main thread only. Calls into Lua run protected: a failure is written to the log as
// one error line with its traceback and handed back in the CallResult.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lua/lua_ref.h"

namespace lua {

class LuaEnv {
public:
    // Given a module name, the chunk's bytes (source or precompiled), or nothing so that
    // Lua's other searchers are tried.
    using Loader = std::function<std::optional<std::vector<std::uint8_t>>(std::string_view moduleName)>;
    // Where a loader's modules live. `file` names a module's source as the project holds it
    // ("Assets/Code/Lua/game/gun.lua"): the chunk is named after it, so errors, tracebacks
    // and luacheck point at the same place. `searched` says where the loader looks, for the
    // message of a module it does not have. Without them chunks carry the module name.
    struct ModuleFiles {
        std::function<std::string(std::string_view moduleName)> file;
        std::string searched;
    };

    LuaEnv();
    ~LuaEnv();
    LuaEnv(const LuaEnv&) = delete;
    LuaEnv& operator=(const LuaEnv&) = delete;

    // Runs a chunk; R receives its first result. A failure is logged as "[Lua] " and the
    // message, which names the file and line itself.
    template <class R = void>
    CallResult<R> DoString(std::string_view code, std::string_view chunkName = "chunk") {
        CallResult<R> result;
        lua_State* L = BeginChunk(code, chunkName, result.error);
        if (L) detail::Run(result, L, 2, 0, std::string_view());
        return result;
    }

    // Calls the global function `name` with args.
    template <class R = void, class... A>
    CallResult<R> Call(std::string_view name, const A&... args) {
        return Globals().Call<R>(name, args...);
    }

    // Once per frame: releases references dropped by C++ and runs a step of the collector.
    void Tick();

    // Adds a searcher after package.preload's (and after earlier custom loaders).
    // Scripts find modules only this way and through package.path, which starts empty:
    // nothing of the machine's own Lua installation, and no C libraries at all.
    void AddLoader(Loader loader, ModuleFiles files = {});

    LuaTable Globals() const;
    LuaTable NewTable() const;
    template <class T>
    bool SetGlobal(std::string_view name, const T& value) {
        return Globals().Set(name, value);
    }
    template <class T = LuaRef>
    T GetGlobal(std::string_view name) const {
        return Globals().Get<T>(name);
    }

    // Releases every delegate bridge made for script functions, then closes the state.
    // References and callbacks that outlive it read as nil and call nothing. Idempotent.
    void Dispose();
    bool IsDisposed() const;

    // Delegate bridges currently alive (tests and leak checks).
    std::size_t DelegateCount() const;
    // Null after Dispose.
    lua_State* State() const;

private:
    // Pushes the traceback handler and the loaded chunk.
    lua_State* BeginChunk(std::string_view code, std::string_view chunkName, std::string& error);

    std::shared_ptr<detail::EnvCore> core_;
};

}  // namespace lua
