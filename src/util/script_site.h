#pragma once
// Where the script that called into the framework stands ("Assets/Code/Lua/main.lua:12"),
// so that a failure of an operation a script asked for can name the line that asked.
// The scripting runtime opens a scope around each call from a script; util sees no
// scripting, so the scope carries a function that reads the place from the caller's state.
#include <string>

namespace util {

class ScriptCallScope {
public:
    using Where = std::string (*)(void* state);
    ScriptCallScope(Where where, void* state) noexcept;
    ~ScriptCallScope();
    ScriptCallScope(const ScriptCallScope&) = delete;
    ScriptCallScope& operator=(const ScriptCallScope&) = delete;

private:
    Where outerWhere_;
    void* outerState_;
};

// "file:line" of the innermost calling script on this thread; empty when no script is calling.
std::string ScriptCallSite();

}  // namespace util
