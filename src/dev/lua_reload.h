#pragma once
// Reloads one Lua module in place in a running Lua state.
//
// The new source is compiled first and its chunk run as `require` would; a
// failure at either step leaves everything as it was. A module table keeps its
// identity: the new chunk's functions are swapped into the table the game holds
// (and into its nested tables and their metatables, so instances of a class
// table find the new methods), new keys are added and functions the new source
// no longer has are removed. Values the running table already holds are its
// state and stay, unless the new module defines `__reload(old)`: the hook runs
// first, with the old table, and then the new table's values win (the hook has
// carried over what should survive, typically from locals of the old chunk).
// Afterwards every reference to an old function anywhere in the Lua heap (the
// registry, where frame tasks and framework callbacks keep theirs, the globals,
// other modules' tables and the upvalues of closures) and every reference to the
// new chunk's own tables is pointed at what the game keeps, so code that captured
// a function calls the new one from its next call. Coroutines that are suspended
// inside an old function finish that call in the old code.
#include <cstddef>
#include <string>
#include <string_view>

#include "util/result.h"

struct lua_State;

namespace dev {

struct ScriptReload {
    bool wasLoaded = false;       // false: nothing required it yet (its next require reads the new file)
    bool hook = false;            // the new module's __reload ran
    size_t functionsSwapped = 0;  // functions of the module replaced by new ones
    size_t referencesMoved = 0;   // references elsewhere pointed at the new functions
};

// `chunkName` is what errors name ("Assets/Code/Lua/demo/greeting.lua"). A failure
// is one line, "file:line: message", from the compiler, the chunk or the hook.
util::Result<ScriptReload> ReloadModule(lua_State* L, const std::string& module, const std::string& chunkName,
                                        std::string_view source);

// Compiles without running: the error line, or nothing.
util::Status CompileModule(lua_State* L, const std::string& chunkName, std::string_view source);

}  // namespace dev
