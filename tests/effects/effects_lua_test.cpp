// What scripts see of the effects: the manager's limits and ids, effect
// callbacks, destructible predicates with their three results.
#include "effects_fixture.h"
#include "lua/lua_env.h"

namespace {

// Runs Lua chunks in one environment against the effect manager and the bullet target component.
// The C++ side steps frames between chunks, so that loads and timers can finish, and the globals
// got and finished carry results from one chunk to the next.
class EffectsLua : public effects_test::EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AddConfigs({{"fx/spark.asset", effects_test::EffectAsset("spark")}});
    }
    lua::LuaEnv env;
};

TEST_F(EffectsLua, ScriptsSpawnLimitAndEndEffects) {
    auto r = env.DoString(R"(
        local mgr = EffectMgr.Instance
        mgr:SetMaxEffectCount('fx/spark.asset', 1)
        got = {}
        EffectMgr.Generate(nil, Vector3(1, 2, 3), Vector3(0, 90, 0), 'fx/spark.asset', 0.2, function(e)
            got[#got + 1] = e
            if e ~= nil then
                e.eventCallBack = function(self, kind) finished = kind end
            end
        end)
    )");
    ASSERT_TRUE(r.ok) << r.error;
    StepUntil([&] { return env.DoString<int>("return #got").value == 1; });
    // The first effect is still live and fills the limit of 1, so this request gets nil. It is
    // stored as false because assigning nil would add no element to got. The path is already
    // loaded, so the answer arrives before the chunk returns.
    auto second = env.DoString<bool>(R"(
        EffectMgr.Generate(nil, 'fx/spark.asset', 1, function(e) got[#got + 1] = e or false end)
        return got[2] == false and got[1].gid == 1 and EffectMgr.GetEffect(1) == got[1]
    )");
    EXPECT_TRUE(second.ok && second.value) << second.error;  // limited: answered with nil
    // Longer than the 0.2 s given to the first effect, so its finished callback has run.
    Seconds(0.3f);
    auto after = env.DoString<bool>("return finished == Effect.EffectEventType.FINISHED and got[1].gid == 0");
    EXPECT_TRUE(after.value) << after.error;
}

TEST_F(EffectsLua, DestructiblePredicatesFromScripts) {
    // The braces collect all three results: taken, reflected, chained. Id 2 passes both predicates
    // and gives true, true, false; id 13 is refused by onHit, and all three are false.
    auto r = env.DoString<bool>(R"(
        local go = GameObject('target')
        local d = go:AddComponent('BulletDestructible')
        d.onHit = function(eid, bullet) return eid ~= 13 end
        d.onReflect = function(eid, bullet) return eid == 2 end
        local a = {d:BulletHit(2, nil)}
        local b = {d:BulletHit(13, nil)}
        return a[1] and a[2] and not a[3] and not b[1] and not b[2] and not b[3]
    )");
    EXPECT_TRUE(r.ok && r.value) << r.error;
    // With no predicates set, a hit is taken, but neither reflected nor chained.
    auto ok = env.DoString<bool>(R"(
        local go = GameObject('t2')
        local d = go:AddComponent('BulletDestructible')
        local taken, reflect, chained = d:BulletHit(2, nil)
        return taken and not reflect and not chained
    )");
    EXPECT_TRUE(ok.value) << ok.error;
}

}  // namespace
