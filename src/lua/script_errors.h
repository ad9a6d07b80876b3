#pragma once
// How many script errors reached the framework since the process began: every
// failed protected call, chunk or coroutine the framework logged (not those a
// caller asked to keep quiet and handles itself). `salvo run` reads it to turn
// a broken script into a failed run.
#include <cstdint>

namespace lua {

std::uint64_t ScriptErrorCount();
// Called by whoever logs the error, once per error line.
void CountScriptError();

}  // namespace lua
