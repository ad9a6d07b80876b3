#pragma once
// What scripts get back from asynchronous work (loads, scene loads, downloads, Lua
// frame tasks): the frame task doing it, how far it is, its result once delivered,
// and Stop. Scripts wait on it with XLuaHelper.Yieldk and stop it with
// CoroutineHelper.StopCoroutine or handle:Stop().
#include <functional>
#include <memory>
#include <utility>

#include "engine/task.h"
#include "lua/lua_stack.h"

// The result as scripts read it: any value, nil until delivered.
struct AsyncResult {
    static constexpr const char* kLuaType = "any";
    std::function<void(lua_State*)> push;
};

namespace lua {
template <>
struct Stack<AsyncResult> {
    static void Push(lua_State* L, const AsyncResult& r);
    // Scripts never pass one in.
    static AsyncResult Get(lua_State*, int, bool& ok) {
        ok = false;
        return {};
    }
    static int Match(lua_State*, int) { return 0; }
};
}  // namespace lua

class AsyncHandle {
public:
    AsyncHandle() = default;
    explicit AsyncHandle(engine::Coroutine task) : task_(std::move(task)) {}

    // The frame task behind the work; set once it is started.
    void SetTask(engine::Coroutine task) { task_ = std::move(task); }
    const engine::Coroutine& task() const { return task_; }
    // Where progress comes from while the work runs (0 without one).
    void SetProgressSource(std::function<float()> source) { progressSource_ = std::move(source); }
    void SetProgress(float progress) { progress_ = progress; }
    // Work that cannot stop alone says so here; Stop then runs this instead.
    void SetStopper(std::function<void()> stopper) { stopper_ = std::move(stopper); }

    // Delivers the result: the work is done from now on.
    template <class T>
    void SetResult(T value) {
        result_.push = [v = std::move(value)](lua_State* L) { lua::Push(L, v); };
        delivered_ = true;
    }

    // Delivered, stopped, or its task ended (or never started).
    bool done() const { return delivered_ || stopped_ || !task_.IsRunning(); }
    bool delivered() const { return delivered_; }
    bool stopped() const { return stopped_; }
    // 1 once delivered; the progress source's (or last reported) value before.
    float progress() const;
    const AsyncResult& result() const { return result_; }
    // Stops the task; the result stays undelivered.
    void Stop();

private:
    engine::Coroutine task_;
    std::function<float()> progressSource_;
    std::function<void()> stopper_;
    float progress_ = 0;
    AsyncResult result_;
    bool delivered_ = false;
    bool stopped_ = false;
};

using AsyncHandlePtr = std::shared_ptr<AsyncHandle>;

// Starts a frame task through CoroutineHelper::Run and hands back its handle: how the
// operations whose result is a frame task reach scripts.
AsyncHandlePtr StartTask(engine::Task<> task);

// A handle whose result is what the callback receives: Wrap(cb) delivers the result to
// the handle first (so it reads done inside cb), then calls cb when it is set.
template <class... A>
struct PendingResult {
    AsyncHandlePtr handle = std::make_shared<AsyncHandle>();
    std::function<void(A...)> Wrap(std::function<void(A...)> callback) const {
        return [h = handle, callback = std::move(callback)](A... a) {
            if constexpr (sizeof...(A) == 1) h->SetResult(a...);
            else
                h->SetResult(true);
            if (callback) callback(std::move(a)...);
        };
    }
};
