/*
 * Collects functions under a lock and runs them in batches on the thread that calls DoAction. Two
 * vectors take turns: one receives new callbacks while the other is run, and an atomic flag lets
 * an idle call return without locking.
 */
#include "core/callback_help.h"

#include <exception>

#include "util/log.h"

void CallbackHelp::CallOnMainThread(Callback callback) {
    std::lock_guard guard(lock_);
    actionQueuesUpdateFunc.push_back(std::move(callback));
    // Set while the lock is still held, so a DoAction cannot swap the queue and then mark it empty
    // with this callback left inside.
    noActionQueueToExecuteUpdateFunc.store(false, std::memory_order_release);
}

void CallbackHelp::DoAction() {
    if (noActionQueueToExecuteUpdateFunc.load(std::memory_order_acquire)) return;
    actionCopiedQueueUpdateFunc.clear();
    {
        std::lock_guard guard(lock_);
        // The swap is cheap, so other threads wait only briefly, and it hands the emptied vector's
        // capacity back to the queue for reuse.
        actionCopiedQueueUpdateFunc.swap(actionQueuesUpdateFunc);
        noActionQueueToExecuteUpdateFunc.store(true, std::memory_order_relaxed);
    }
    // Outside the lock, so a callback may queue further callbacks.
    for (auto& callback : actionCopiedQueueUpdateFunc) {
        try {
            if (callback) callback();
        } catch (const std::exception& e) {
            util::LogError("[CallbackHelp] callback failed: {0}", e.what());
        } catch (...) {
            util::LogError("[CallbackHelp] callback failed with an unknown exception");
        }
    }
    // Destroys the callbacks now, so what they captured is not kept alive until the next batch.
    actionCopiedQueueUpdateFunc.clear();
}

void CallbackHelp::Clear() {
    std::lock_guard guard(lock_);
    actionQueuesUpdateFunc.clear();
    noActionQueueToExecuteUpdateFunc.store(true, std::memory_order_relaxed);
}
