// Frame tasks from scripts: CoroutineHelper.Run of a Lua function or coroutine, its
// handle, StopCoroutine, and what a Lua task can wait on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/coroutine_helper.h"
#include "engine/engine.h"
#include "engine/services.h"
#include "support/engine_fixture.h"
#include "support/lua_test.h"

namespace {

using ::testing::HasSubstr;
using testing_support::Frames;

class LuaTasks : public testing_support::LuaTest {
protected:
    void SetUp() override { engine::Engine::Reset(); }
    void TearDown() override {
        CoroutineHelper::Destroy();
        env.Dispose();
        engine::Engine::Reset();
    }
    engine::Services services_;  // no runner yet
};

TEST_F(LuaTasks, RunStartsAFrameTaskThatStopCoroutineStops) {
    Run(R"(
        ticks = 0
        task = CoroutineHelper.Run(function()
            while true do ticks = ticks + 1; coroutine.yield() end
        end)
    )");
    EXPECT_EQ(1, Eval<int>("ticks")) << "the first step runs inside Run";
    Frames(3, 0.1f);
    EXPECT_EQ(4, Eval<int>("ticks"));
    EXPECT_FALSE(Eval<bool>("task.done"));
    Run("CoroutineHelper.StopCoroutine(task)");
    Frames(3, 0.1f);
    EXPECT_EQ(4, Eval<int>("ticks"));
    EXPECT_TRUE(Eval<bool>("task.done and task.stopped"));
    Run("CoroutineHelper.StopCoroutine(task); CoroutineHelper.StopCoroutine(nil)");  // stopping again is harmless
}

TEST_F(LuaTasks, ALuaTaskWaitsOnWhatItYields) {
    Run(R"(
        steps = {}
        local inner = coroutine.create(function()
            coroutine.yield()
            steps[#steps + 1] = 'inner'
        end)
        task = CoroutineHelper.Run(coroutine.create(function()
            steps[#steps + 1] = 'start'
            coroutine.yield(WaitForSeconds(0.35))
            steps[#steps + 1] = 'seconds'
            coroutine.yield(inner)
            steps[#steps + 1] = 'after inner'
        end))
    )");
    Frames(3, 0.1f);  // 0.3 s: still waiting
    EXPECT_EQ("start", Eval<std::string>("table.concat(steps, ',')"));
    Frames(1, 0.1f);
    EXPECT_EQ("start,seconds", Eval<std::string>("table.concat(steps, ',')"));
    Frames(3, 0.1f);
    EXPECT_EQ("start,seconds,inner,after inner", Eval<std::string>("table.concat(steps, ',')"));
    EXPECT_TRUE(Eval<bool>("task.done and not task.stopped"));
}

TEST_F(LuaTasks, YieldkWaitsForACoroutineOrAHandle) {
    Run(R"(
        order = {}
        local co = coroutine.create(function()
            coroutine.yield(); coroutine.yield()
            order[#order + 1] = 'co done'
        end)
        XLuaHelper.Yieldk(co, function() order[#order + 1] = 'after co' end)
        local h = CoroutineHelper.Run(function() coroutine.yield(WaitForSeconds(1)) end)
        XLuaHelper.Yieldk(h, function() order[#order + 1] = 'after handle' end)
    )");
    Frames(4, 0.1f);
    EXPECT_EQ("co done,after co", Eval<std::string>("table.concat(order, ',')"));
    Frames(8, 0.1f);
    EXPECT_EQ("co done,after co,after handle", Eval<std::string>("table.concat(order, ',')"));
}

TEST_F(LuaTasks, AnErrorEndsTheTaskWithOneLineAndTraceback) {
    Run(R"(
        task = CoroutineHelper.Run(function()
            coroutine.yield()
            error('broken step')
        end)
        other = CoroutineHelper.Run(42)
    )");
    EXPECT_TRUE(Eval<bool>("other == nil"));
    EXPECT_TRUE(log.Contains("[CoroutineHelper] Run wants a Lua function or coroutine"));
    Frames(2, 0.1f);
    EXPECT_TRUE(Eval<bool>("task.done"));
    EXPECT_TRUE(log.Contains("[Lua] coroutine:"));
    EXPECT_TRUE(log.Contains("broken step"));
    EXPECT_TRUE(log.Contains("stack traceback"));
}

}  // namespace
