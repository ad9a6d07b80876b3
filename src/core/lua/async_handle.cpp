/*
 * Turns a handle's state into progress for scripts, stops its work and starts frame tasks behind a
 * new handle.
 */
#include "core/lua/async_handle.h"

#include <lua.hpp>

#include "core/coroutine_helper.h"

void lua::Stack<AsyncResult>::Push(lua_State* L, const AsyncResult& r) {
    if (r.push) r.push(L);
    else
        lua_pushnil(L);
}

float AsyncHandle::progress() const {
    if (delivered_) return 1.0f;
    return progressSource_ ? progressSource_() : progress_;
}

void AsyncHandle::Stop() {
    if (done()) return;
    // The stopper replaces cancelling the task and leaves stopped_ false, so done() then still
    // depends on delivery or the task's end.
    if (stopper_) {
        stopper_();
        return;
    }
    stopped_ = true;
    CoroutineHelper::StopCoroutine(task_);
}

AsyncHandlePtr StartTask(engine::Task<> task) {
    auto handle = std::make_shared<AsyncHandle>();
    handle->SetTask(CoroutineHelper::Run(std::move(task)));
    return handle;
}
