#include "util/script_site.h"

namespace util {

namespace {
// Calls from scripts nest (a script calls C++, which calls a script, which calls C++):
// each scope keeps the one it hides and puts it back.
thread_local ScriptCallScope::Where currentWhere = nullptr;
thread_local void* currentState = nullptr;
}  // namespace

ScriptCallScope::ScriptCallScope(Where where, void* state) noexcept
    : outerWhere_(currentWhere), outerState_(currentState) {
    currentWhere = where;
    currentState = state;
}

ScriptCallScope::~ScriptCallScope() {
    currentWhere = outerWhere_;
    currentState = outerState_;
}

std::string ScriptCallSite() { return currentWhere ? currentWhere(currentState) : std::string(); }

}  // namespace util
