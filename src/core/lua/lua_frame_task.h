#pragma once
// Frame tasks written in Lua: a coroutine resumed once per frame until it ends. What
// it yields is what it waits for next: nothing or nil (one frame), WaitForSeconds,
// WaitForSecondsRealtime, WaitForEndOfFrame, an AsyncOperation, an async handle, or
// another Lua coroutine (run to its end first). An error ends the task with one log
// line carrying the traceback.
#include "core/lua/async_handle.h"
#include "engine/task.h"
#include "lua/lua_ref.h"

namespace lua_task {

// True for a Lua function or coroutine.
bool IsLuaTask(const lua::LuaRef& value);
// The frame task stepping the coroutine; a function is run as a new coroutine.
engine::Task<> Run(lua::LuaRef coroutineOrFunction);
// Starts it through CoroutineHelper::Run: the first step runs inside the call.
AsyncHandlePtr Start(lua::LuaRef coroutineOrFunction);

}  // namespace lua_task
