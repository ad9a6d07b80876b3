#pragma once
// Carries callbacks from other threads (SDK events, downloads) to the main
// thread, which runs them at the start of its frame tick. The one
// lock-protected structure of the framework.
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

class CallbackHelp final {
public:
    using Callback = std::function<void()>;

    // Any thread: queues the callback for the next DoAction.
    static void CallOnMainThread(Callback callback);
    // Main thread, once per frame: runs what was queued before the call, in
    // queue order. Callbacks queued while the batch runs wait for the next
    // frame. A callback that throws is logged and the batch goes on.
    static void DoAction();

    // Drops everything queued (tests; the queue otherwise lives for the process).
    static void Clear();

private:
    friend struct CallbackHelpTestAccess;

    static inline std::mutex lock_;
    static inline std::vector<Callback> actionQueuesUpdateFunc;
    static inline std::vector<Callback> actionCopiedQueueUpdateFunc;
    // True when the queue is known to be empty, so an idle frame takes no lock.
    // Atomic: it is read without the lock while other threads write it.
    static inline std::atomic<bool> noActionQueueToExecuteUpdateFunc{true};
};
