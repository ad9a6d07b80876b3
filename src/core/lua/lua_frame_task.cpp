/*
 * Drives Lua coroutines as engine frame tasks. Run makes a coroutine of its argument and loops:
 * Resume steps it and turns what it yielded into a Wait, AwaitWait suspends the frame task on
 * that, and then the next step follows. A yielded coroutine goes back through Run, so waits can
 * nest. The loop ends when the coroutine returns, fails or can no longer be resumed.
 */
#include "core/lua/lua_frame_task.h"

#include <lua.hpp>

#include <string>
#include <variant>

#include "core/coroutine_helper.h"
#include "engine/async_operation.h"
#include "lua/script_errors.h"
#include "util/log.h"

namespace lua_task {

namespace {

using Wait =
    std::variant<std::monostate, engine::WaitForSeconds, engine::WaitForSecondsRealtime, engine::WaitForEndOfFrame,
                 std::shared_ptr<engine::AsyncOperation>, AsyncHandlePtr, lua::LuaRef>;

// Finished by default, so each early return in Resume ends the task; only a yield clears it.
struct Step {
    bool finished = true;
    Wait wait;
};

// Copies the awaitable out of the Lua value, because Resume pops that value before the wait
// begins.
template <class T>
bool Take(lua_State* T_, int idx, Wait& wait) {
    bool ok = false;
    if (auto* p = lua::Stack<T>::Get(T_, idx, ok); p) {
        wait = *p;
        return true;
    }
    return false;
}

template <class P>
bool TakeShared(lua_State* T_, int idx, Wait& wait) {
    bool ok = false;
    auto p = lua::Stack<P>::Get(T_, idx, ok);
    if (!p) return false;
    wait = std::move(p);
    return true;
}

Wait WaitOf(lua_State* T, int idx) {
    Wait wait;
    if (lua_isnoneornil(T, idx)) return wait;
    if (lua_type(T, idx) == LUA_TTHREAD) return lua::LuaRef::FromStack(T, idx);
    if (Take<engine::WaitForSeconds>(T, idx, wait) || Take<engine::WaitForSecondsRealtime>(T, idx, wait) ||
        Take<engine::WaitForEndOfFrame>(T, idx, wait) || TakeShared<AsyncHandlePtr>(T, idx, wait) ||
        TakeShared<std::shared_ptr<engine::AsyncOperation>>(T, idx, wait))
        return wait;
    // The wait is still empty here, which AwaitWait treats as one frame, so a wrong yield delays
    // the script but does not end it.
    util::LogError("[CoroutineHelper] a Lua task cannot wait on a {0}; waiting one frame", luaL_typename(T, idx));
    return wait;
}

// Whether the coroutine can be resumed (not dead, not running, not resuming another).
bool Suspended(lua_State* T) {
    if (lua_status(T) == LUA_YIELD) return true;
    if (lua_status(T) != LUA_OK) return false;
    // LUA_OK fits a coroutine that is new, running or ended. Only a new one has no active call and
    // still holds its function on the stack.
    lua_Debug ar;
    return lua_getstack(T, 0, &ar) == 0 && lua_gettop(T) > 0;
}

Step Resume(const lua::LuaRef& co) {
    lua_State* L = co.PushValue();
    if (!L) return {};  // the environment is gone
    lua_State* T = lua_tothread(L, -1);
    // Popping is fine while co lives: the reference keeps the thread from being collected.
    lua_pop(L, 1);
    if (!T || !Suspended(T)) return {};
    int nres = 0;
    int status = lua_resume(T, L, 0, &nres);
    Step step;
    if (status == LUA_YIELD) {
        step.finished = false;
        // Only the first yielded value counts: with 2 results and a top of 5, it sits at index 4.
        if (nres > 0) step.wait = WaitOf(T, lua_gettop(T) - nres + 1);
        lua_pop(T, nres);
    } else if (status == LUA_OK) {
        lua_pop(T, nres);
    } else {
        // The traceback reads the failed coroutine's stack but is pushed on L, hence the pop from
        // L below. The step stays finished, so the error ends the task.
        luaL_traceback(L, T, lua_tostring(T, -1), 0);
        lua::CountScriptError();
        util::LogError("[Lua] coroutine: {0}", lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    return step;
}

// A function becomes a new coroutine; anything else is handed back.
lua::LuaRef AsCoroutine(lua::LuaRef value) {
    lua_State* L = value.PushValue();
    if (!L) return value;
    if (lua_type(L, -1) != LUA_TFUNCTION) {
        lua_pop(L, 1);
        return value;
    }
    lua_State* T = lua_newthread(L);
    // The stack holds function, thread, function copy; the copy moves into the new thread as its
    // body, and the final pop removes the other two.
    lua_pushvalue(L, -2);
    lua_xmove(L, T, 1);
    lua::LuaRef co = lua::LuaRef::FromStack(L, -1);
    lua_pop(L, 2);
    return co;
}

engine::Task<> AwaitWait(Wait wait) {
    // The case numbers are positions in the Wait variant, so reordering its types means
    // renumbering here.
    switch (wait.index()) {
        case 0: co_await engine::NextFrame{}; break;
        case 1: co_await std::get<1>(wait); break;
        case 2: co_await std::get<2>(wait); break;
        case 3: co_await std::get<3>(wait); break;
        case 4: co_await std::get<4>(wait); break;
        case 5: {
            // Named awaiters: GCC 12 destroys a capturing temporary of a co_await expression twice.
            AsyncHandlePtr h = std::get<5>(wait);
            engine::WaitUntil done([h] { return h->done(); });
            co_await done;
            break;
        }
        default: {
            // An error in the nested coroutine is logged by its own Resume and ends only that one;
            // the outer coroutine is resumed as after a normal end.
            engine::Task<> nested = Run(std::get<6>(wait));
            co_await std::move(nested);
            break;
        }
    }
}

}  // namespace

bool IsLuaTask(const lua::LuaRef& value) {
    lua::Type t = value.GetType();
    return t == lua::Type::Function || t == lua::Type::Thread;
}

engine::Task<> Run(lua::LuaRef coroutineOrFunction) {
    lua::LuaRef co = AsCoroutine(std::move(coroutineOrFunction));
    for (;;) {
        Step step = Resume(co);
        if (step.finished) co_return;
        engine::Task<> wait = AwaitWait(std::move(step.wait));
        co_await std::move(wait);
    }
}

AsyncHandlePtr Start(lua::LuaRef coroutineOrFunction) {
    auto handle = std::make_shared<AsyncHandle>();
    handle->SetTask(CoroutineHelper::Run(Run(std::move(coroutineOrFunction))));
    return handle;
}

}  // namespace lua_task
