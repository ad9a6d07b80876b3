// What scripts reach through XLuaHelper, LuaTableDelegate and IsNull.
#include "scripting/xlua_helper.h"

#include <gtest/gtest.h>

#include "core/coroutine_helper.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/services.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "lua/lua_class.h"
#include "lua/lua_env.h"
#include "scripting/lua_table_delegate.h"
#include "support/engine_fixture.h"
#include "support/test_env.h"

namespace {

// B is 5 and not 1 so that a table filled with positions instead of values would be noticed.
enum class Sample : int32_t { A = 0, B = 5 };

SALVO_LUA_MODULE(xlua_helper_test) {
    lua::Enum<Sample>("SampleEnum", {{"A", Sample::A}, {"B", Sample::B}});
}

// Adds the enumeration before the fixture builds its environment.
struct WithSampleEnum {
    WithSampleEnum() { SALVO_LUA_ADD_MODULE(xlua_helper_test); }
};

class XLuaHelperTest : private WithSampleEnum, public testing_support::EngineTest {
protected:
    void TearDown() override {
        CoroutineHelper::Destroy();
        env_.Dispose();
        EngineTest::TearDown();
    }
    int Count() { return env_.GetGlobal<int>("count"); }

    // Declared before env_, so it is constructed earlier and destroyed later than the Lua
    // environment.
    testing_support::LogCapture log_;
    lua::LuaEnv env_;
};

TEST_F(XLuaHelperTest, YieldkWithNilRunsTheFunctionInTheNextFrame) {
    ASSERT_TRUE(env_.DoString("count = 0; XLuaHelper.Yieldk(nil, function() count = count + 1 end)").ok);
    EXPECT_EQ(Count(), 0);
    Frames(1, 0.1f);
    EXPECT_EQ(Count(), 1);
    Frames(3, 0.1f);
    EXPECT_EQ(Count(), 1);
}

TEST_F(XLuaHelperTest, YieldkWaitsOnEveryKindOfWait) {
    ASSERT_TRUE(env_.DoString(R"(
        done = {}
        XLuaHelper.Yieldk(WaitForSeconds(0.35), function() done.scaled = true end)
        XLuaHelper.Yieldk(WaitForSecondsRealtime(0.35), function() done.realtime = true end)
        XLuaHelper.Yieldk(WaitForEndOfFrame(), function() done.endOfFrame = true end)
    )").ok);
    auto flag = [&](const std::string& key) { return env_.DoString<bool>("return done." + key + " == true").value; };
    EXPECT_FALSE(flag("endOfFrame"));
    Frames(1, 0.1f);
    EXPECT_TRUE(flag("endOfFrame"));
    EXPECT_FALSE(flag("scaled"));
    engine::Time::SetTimeScale(0.0f);  // scaled time stops, unscaled goes on
    Frames(4, 0.1f);
    EXPECT_FALSE(flag("scaled"));
    EXPECT_TRUE(flag("realtime"));
    engine::Time::SetTimeScale(1.0f);
    Frames(4, 0.1f);
    EXPECT_TRUE(flag("scaled"));

    // A value that is no wait: one error line, then one frame.
    ASSERT_TRUE(env_.DoString("count = 0; XLuaHelper.Yieldk(42, function() count = 1 end)").ok);
    EXPECT_TRUE(log_.Contains("[XLuaHelper] Yieldk cannot wait on this value"));
    Frames(1, 0.1f);
    EXPECT_EQ(Count(), 1);
}

TEST_F(XLuaHelperTest, YieldkRunsAFrameTaskToItsEnd) {
    int steps = 0;
    auto task = [](int& s) -> engine::Task<> {
        ++s;
        co_await engine::NextFrame{};
        ++s;
        co_await engine::NextFrame{};
        ++s;
    };
    bool called = false;
    XLuaHelper::Yieldk(task(steps), [&] { called = steps == 3; });
    EXPECT_EQ(steps, 1);
    Frames(1, 0.1f);
    EXPECT_FALSE(called);
    Frames(2, 0.1f);
    EXPECT_TRUE(called);
}

TEST_F(XLuaHelperTest, TraveEnumToLuaTableFillsAndReturnsTheSameTable) {
    auto r = env_.DoString<bool>(R"(
        local t = {keep = 1}
        local same = XLuaHelper.TraveEnumToLuaTable(SampleEnum, t)
        return same == t and t.A == 0 and t.B == 5 and t.keep == 1
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.value);
    EXPECT_TRUE(env_.DoString<bool>("local t = {} return XLuaHelper.TraveEnumToLuaTable(XLuaHelper, t) == t").value);
    EXPECT_TRUE(log_.Contains("TraveEnumToLuaTable: not an enumeration"));
}

TEST_F(XLuaHelperTest, DelegateCachesPresenceUntilRebound) {
    auto table = lua::LuaTable(env_.DoString<lua::LuaRef>(R"(
        calls = {}
        return { Hit = function(a, b) calls[#calls + 1] = tostring(a) .. "," .. tostring(b) end,
                 Alive = function() return true end,
                 Pick = function(x) return x * 2 end }
    )").value);
    LuaTableDelegate d;
    EXPECT_FALSE(d.HasFunc("Hit"));  // nothing bound: nothing cached
    d.Bind(table);
    EXPECT_TRUE(d.HasFunc("Hit"));
    EXPECT_FALSE(d.HasFunc("Update"));
    d.Action("Hit", 1, 2);  // the table itself is not passed
    d.Action("Update");     // missing: nothing happens
    EXPECT_EQ(env_.DoString<std::string>("return calls[1]").value, "1,2");
    EXPECT_TRUE(d.CallLua<bool>("Alive"));
    // A missing function gives false for a bool result and raises no error.
    EXPECT_FALSE(d.CallLua<bool>("Dead"));
    EXPECT_EQ(d.CallLua<int>("Pick", 21), 42);

    // A function added later is not seen until Bind; one removed is still called (and yields nothing).
    table.Set("Update", env_.DoString<lua::LuaRef>("return function() calls[#calls + 1] = 'update' end").value);
    // The earlier HasFunc call stored the absence of Update, and that stored answer holds until
    // the next Bind.
    EXPECT_FALSE(d.HasFunc("Update"));
    d.Bind(table);
    EXPECT_TRUE(d.HasFunc("Update"));
    d.Bind(lua::LuaTable());
    EXPECT_FALSE(d.HasFunc("Update"));
    EXPECT_FALSE(d.HasFunc(""));
}

// The first HasFunc('Later') caches false, so adding t.Later afterwards changes nothing without
// another Bind; that is the falsefalse in the expected text. A call to a missing function comes
// back as nil.
TEST_F(XLuaHelperTest, DelegateFromScripts) {
    auto r = env_.DoString<std::string>(R"(
        local d = LuaTableDelegate()
        local t = { Add = function(a, b) return a + b end }
        d:Bind(t)
        local before = d:HasFunc('Later')
        t.Later = function() end
        return tostring(d:HasFunc('Add')) .. " " .. tostring(d:CallLua('Add', 2, 3)) .. " " ..
               tostring(before) .. tostring(d:HasFunc('Later')) .. " " .. tostring(d:CallLua('Missing'))
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "true 5 falsefalse nil");
}

// Destroying the game object destroys its button too, yet the Lua variable b remains. It must then
// report null through its method and through the global IsNull, which also accepts nil.
TEST_F(XLuaHelperTest, IsNullForDestroyedEngineObjects) {
    auto go = engine::GameObject::Create("x");
    auto* button = go->AddComponent<engine::ui::Button>();
    env_.SetGlobal("b", button);
    EXPECT_FALSE(env_.DoString<bool>("return b:IsNull()").value);
    engine::DestroyImmediate(go.get());
    EXPECT_TRUE(env_.DoString<bool>("return b:IsNull() and IsNull(b) and IsNull(nil)").value);
}

}  // namespace
