#pragma once
// Where the script that called into the framework stands ("Assets/Code/Lua/main.lua:12"),
// so that a failure of an operation a script asked for can name the line that asked.
// The scripting runtime opens a scope around each call from a script; util sees no
// scripting, so the scope carries a function that reads the place from the caller's state.
// The scope sits on every bound call: it only stores two pointers, the place is read
// when a message asks for it.
#include <string>

namespace util {

namespace detail {
struct ScriptCaller {
    std::string (*where)(void* state) = nullptr;
    void* state = nullptr;
};
// Calls from scripts nest (a script calls C++, which calls a script, which calls C++):
// each scope keeps the caller it hides and puts it back.
inline constinit thread_local ScriptCaller currentScriptCaller;
}  // namespace detail

class ScriptCallScope {
public:
    using Where = std::string (*)(void* state);
    ScriptCallScope(Where where, void* state) noexcept : outer_(detail::currentScriptCaller) {
        detail::currentScriptCaller = {where, state};
    }
    ~ScriptCallScope() { detail::currentScriptCaller = outer_; }
    ScriptCallScope(const ScriptCallScope&) = delete;
    ScriptCallScope& operator=(const ScriptCallScope&) = delete;

private:
    detail::ScriptCaller outer_;
};

// "file:line" of the innermost calling script on this thread; empty when no script is calling.
std::string ScriptCallSite();

}  // namespace util
