/*
 * Checks the queue that carries work from other threads to the main thread: CallOnMainThread
 * stores a callback and DoAction runs what is queued. The tests drain the queue by calling
 * DoAction themselves, so one call stands for one frame. The queue is static, which is why the
 * fixture clears it on both sides of a test.
 */
#include "core/callback_help.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "support/test_env.h"

using testing_support::LogCapture;

struct CallbackHelpTestAccess {
    static std::mutex& Lock() { return CallbackHelp::lock_; }
};

namespace {

class CallbackHelpTest : public ::testing::Test {
protected:
    void SetUp() override { CallbackHelp::Clear(); }
    void TearDown() override { CallbackHelp::Clear(); }
};

}  // namespace

TEST_F(CallbackHelpTest, AnIdleFrameTakesNoLock) {
    std::unique_lock held(CallbackHelpTestAccess::Lock());
    auto frame = std::async(std::launch::async, [] { CallbackHelp::DoAction(); });
    // Generous bound: the call returns at once unless it waits for the lock.
    const bool returned = frame.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // The lock is released before get(), because a DoAction stuck on it would otherwise never
    // finish and the test would hang instead of failing.
    held.unlock();
    frame.get();
    EXPECT_TRUE(returned) << "DoAction waited for the lock with nothing queued";
}

TEST_F(CallbackHelpTest, RunsInQueueOrderOnceAndLaterCallbacksWaitAFrame) {
    std::vector<std::string> ran;
    CallbackHelp::CallOnMainThread([&] { ran.push_back("a"); });
    CallbackHelp::CallOnMainThread([&] {
        ran.push_back("b");
        // Queued while the batch is running, so it belongs to the next DoAction; a callback that
        // queues another one cannot stretch the current frame.
        CallbackHelp::CallOnMainThread([&] { ran.push_back("queued by b"); });
    });
    CallbackHelp::CallOnMainThread([&] { ran.push_back("c"); });
    CallbackHelp::DoAction();
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), ran);
    CallbackHelp::DoAction();
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "queued by b"}), ran);
    CallbackHelp::DoAction();
    EXPECT_EQ(4u, ran.size());
}

TEST_F(CallbackHelpTest, AThrowingCallbackIsLoggedAndTheBatchGoesOn) {
    LogCapture log;
    int ran = 0;
    CallbackHelp::CallOnMainThread([&] { ++ran; });
    CallbackHelp::CallOnMainThread([] { throw std::runtime_error("sdk event broke"); });
    CallbackHelp::CallOnMainThread([] { throw 42; });
    CallbackHelp::CallOnMainThread([&] { ++ran; });
    CallbackHelp::DoAction();
    EXPECT_EQ(2, ran);
    ASSERT_EQ(2u, log.Errors().size());
    EXPECT_NE(std::string::npos, log.Errors()[0].find("sdk event broke"));
}

// Several threads queue while the main thread drains frame after frame: every
// callback runs exactly once, on the main thread, in its thread's order.
TEST_F(CallbackHelpTest, StressFromSeveralThreads) {
    constexpr int kThreads = 6;
    constexpr int kPerThread = 4000;
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(kThreads);
    // Neither this flag nor seen is atomic or locked: they are written by the callbacks, which
    // must run on the main thread.
    bool offMainThread = false;
    std::atomic<int> finished{0};

    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // t and i are copied because the callback may run after the loop has moved on or
                // the producer has ended.
                CallbackHelp::CallOnMainThread([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) offMainThread = true;
                    seen[t].push_back(i);
                });
                if (i % 500 == 0) std::this_thread::yield();
            }
            // Counted after the producer's last callback is queued, so once the count reaches
            // kThreads a single further DoAction empties the queue.
            finished.fetch_add(1);
        });
    }
    while (finished.load() < kThreads) CallbackHelp::DoAction();
    for (auto& p : producers) p.join();
    CallbackHelp::DoAction();  // whatever was queued after the last frame

    EXPECT_FALSE(offMainThread);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(static_cast<size_t>(kPerThread), seen[t].size()) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(i, seen[t][i]) << "thread " << t;
    }
}
