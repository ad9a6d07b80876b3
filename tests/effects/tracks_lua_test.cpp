// What scripts see of the trajectories: the pool by kind, each kind's
// configuration, a trajectory written in Lua, and the road of one bullet from
// EffectMgr.GenerateBullet to the bullet and its trajectory back in their pools.
#include "lua/lua_env.h"
#include "tracks_fixture.h"

namespace {

// Runs scripts against the fixture's pooled bullets and reads the outcome from both sides. The
// chunks leave what they make in Lua globals (track, bullet, gid, ended), so that a later chunk,
// or a predicate polled between frames, can find it again. C++ steps the frames, and a trajectory
// counts as returned when the pool's next Get hands out the very object the script kept.
class TracksLua : public effects_test::TracksTest {
protected:
    lua::LuaEnv env;
};

TEST_F(TracksLua, ScriptsTakeConfigureAndReturnEveryKind) {
    // The chunk stops at its first failed check: error carries the check's name into r.error, and
    // only a full run reaches return true. The curve point is a quadratic Bezier at 0.5, with
    // weights 1/4, 1/2 and 1/4: x is 0.5 * 2 + 0.25 * 4 = 2, y is 0.5 * 4 = 2 and z is 0.25 * 2 =
    // 0.5.
    auto r = env.DoString<bool>(R"(
        local cache = BulletTrackCache.Instance
        local ids = BulletTrackCache.CacheID
        local shooter = GameObject('shooter')
        local checks = {}
        local function check(name, ok) if not ok then error(name) end end

        local fly = cache:Get(ids.BulletTrackFlyToTarget)
        fly:InitWith(nil, Vector3(0, 0, 5), 0.1, 10, 0, function(gid, pos) end)
        fly:SetBombOnHit(false)
        fly:UpdateTarget(shooter.transform, Vector3(1, 2, 3))
        local arc = cache:Get(ids.BulletTrackParbolaNoLock)
        arc:InitWith(Vector3(1, 0, 1), 9.8, 1, nil)
        local aim = cache:Get(ids.BulletTrackAimToPoint)
        aim:InitWith(1, Vector3(0, 0, 9), 2, 10, 1)
        aim:SetBombOnHit(true)
        local lob = cache:Get(ids.BulletTrackAimToPointParbola)
        lob:InitWith(1, Vector3(0, 0, 9), 9.8, 2, 10)
        lob:SetBombOnHit(false)
        local curve = cache:Get(ids.BulletTrackAimToPointCurve)
        curve:InitWith(1, Vector3(0, 0, 9), 1, 3, 10, 30, 20, shooter.transform, 0, 0, 0)
        curve:SetBombOnHit(false)
        local line = cache:Get(ids.BulletTrackLineLinkToTarget)
        line:InitWith(shooter.transform, Vector3(0, 0, 0), shooter.transform, Vector3(0, 0, 1), 0.5, function(gid) end)
        local tail = cache:Get(ids.BulletTrackKeepTail)
        tail:InitWith(0.3)
        local list = cache:Get(ids.BulletTrackSerialList)
        list:InitWith(function(index) end)
        list:AddTrack(aim)
        list:AddTrack(tail)
        local d = LuaTableDelegate.New()
        d:Bind({})
        local luaTrack = cache:Get(ids.BulletTrackLuaDelegate)
        luaTrack:InitWith(d)

        local p = BulletTrackAimToPointCurve.GetCurvePoint(Vector3(0, 0, 0), Vector3(2, 4, 0), Vector3(4, 0, 2), 0.5)
        check('curve point', math.abs(p.x - 2) < 1e-5 and math.abs(p.y - 2) < 1e-5 and math.abs(p.z - 0.5) < 1e-5)
        check('no kind 42', cache:Get(42) == nil)

        cache:Put(curve, ids.BulletTrackAimToPointCurve)
        check('same object back', cache:Get(ids.BulletTrackAimToPointCurve) == curve)
        cache:Put(curve, ids.BulletTrackAimToPointCurve)
        cache:Clear()
        check('cleared', cache:Get(ids.BulletTrackAimToPointCurve) ~= curve)
        return true
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.value);
    // An unknown kind costs one log line and a nil; it must not raise, or the pool checks after it
    // in the chunk would be skipped.
    EXPECT_EQ(log.Count("[BulletTrackCache] Get: no trajectory kind 42"), 1);
}

TEST_F(TracksLua, ALuaTrajectoryWithoutFunctionsNeverEndsItsFlight) {
    // The bound table is empty, so neither Update nor CanRemove exists. Both track and bullet are
    // left global for the chunks below.
    auto r = env.DoString(R"(
        local d = LuaTableDelegate.New()
        d:Bind({})
        track = BulletTrackCache.Instance:Get(BulletTrackCache.CacheID.BulletTrackLuaDelegate)
        track:InitWith(d)
        EffectMgr.GenerateBullet('fx/shot.asset', nil, Vector3(0, 0, 0), track, 1, function(b) bullet = b end)
    )");
    ASSERT_TRUE(r.ok) << r.error;
    // 30 frames of 1/64 s are about 0.47 s of flight.
    for (int i = 0; i < 30; ++i) Step();
    // A bullet's gid turns 0 once it is back in its pool, so a positive one means it is still out.
    auto flying = env.DoString<bool>("return bullet.gid > 0 and not bullet:IsFlyOver()");
    EXPECT_TRUE(flying.ok && flying.value) << flying.error;
    // The script ends it.
    auto ended = env.DoString("bullet:Bomb()");
    ASSERT_TRUE(ended.ok) << ended.error;
    StepsUntil([&] { return env.DoString<bool>("return bullet.gid == 0").value; }, 100);
    // Had the bullet kept its trajectory, Get would have to supply another object and the
    // comparison would fail.
    auto back = env.DoString<bool>(
        "return BulletTrackCache.Instance:Get(BulletTrackCache.CacheID.BulletTrackLuaDelegate) == track");
    EXPECT_TRUE(back.ok && back.value) << back.error;
    // The message after << is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(TracksLua, AFailingLuaTrajectoryLogsItsErrorOnceThenACount) {
    // Update raises on every call. CanRemove reads the global ended, which is nil until the test
    // sets it, so the failures alone do not end the flight.
    auto r = env.DoString(R"(
        local d = LuaTableDelegate.New()
        d:Bind({Update = function(dt) error('broken step') end, CanRemove = function() return ended end})
        track = BulletTrackCache.Instance:Get(BulletTrackCache.CacheID.BulletTrackLuaDelegate)
        track:InitWith(d)
        EffectMgr.GenerateBullet('fx/shot.asset', nil, Vector3(0, 0, 0), track, 1, function(b) bullet = b end)
    )");
    ASSERT_TRUE(r.ok) << r.error;
    // At one Update a frame, 120 frames pass the hundredth failure and stay well short of a two
    // hundredth.
    for (int i = 0; i < 120; ++i) Step();
    EXPECT_EQ(log.Count("broken step"), 1);
    EXPECT_EQ(log.Count("stack traceback"), 1);
    EXPECT_EQ(log.Count("100 failed calls"), 1);
    ASSERT_TRUE(env.DoString("ended = true; bullet:Die()").ok);
    StepsUntil([&] { return env.DoString<bool>("return bullet.gid == 0").value; }, 10);
    EXPECT_EQ(log.Count("trajectory ended after"), 1);
    // Room for three entries: the first failure with its traceback, the count at 100 and the
    // closing line. One entry per failed frame would far exceed it.
    EXPECT_LE(log.Errors().size(), 3u);
}

// The road of one bullet: the script generates it with a trajectory from the pool;
// its configuration loads; it flies, strikes a BulletDestructible, shows its hit
// effect and decal, and returns to its pool with its trajectory.
TEST_F(TracksLua, TheRoadOfOneBullet) {
    // The same shot under a path that SetUp did not preload, so GenerateBullet has to load it
    // first.
    AddConfigs({{"road/bullet.asset", effects_test::ShotAsset()}}, "road");
    // The wall's front face is at 6.1 - 0.25 = 5.85. At 12 units a second the shot moves 0.1875 a
    // frame, so the face lies between frame 31 (5.8125) and frame 32 (6.0), not on a step. The
    // onHit function refuses a bullet it has already marked with 100, so one bullet can add only
    // one entry to hits.
    auto r = env.DoString(R"(
        hits = {}
        local wall = GameObject('wall')
        wall.transform.position = Vector3(0, 1, 6.1)
        wall:AddComponent('BoxCollider').size = Vector3(2, 2, 0.5)
        local d = wall:AddComponent('BulletDestructible')
        d.onHit = function(eid, bullet)
            if bullet:hasHitedEid(100) then return false end
            bullet:addHitedEid(100)
            hits[#hits + 1] = {eid = eid, id = bullet.bulletId}
            return true
        end
        wallObject = wall
        local shooter = GameObject('shooter')
        shooter.transform.position = Vector3(0, 1, 0)
        track = BulletTrackCache.Instance:Get(BulletTrackCache.CacheID.BulletTrackAimToPoint)
        track:InitWith(3, Vector3(0, 1, 10), 4, 12, 0)
        EffectMgr.GenerateBullet('road/bullet.asset', shooter.transform, Vector3(0, 1, 0), track, 9, function(b)
            bullet = b
            gid = b.gid
        end)
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(env.DoString<bool>("return bullet == nil").value, true) << "its configuration loads first";
    StepUntil([&] { return env.DoString<bool>("return bullet ~= nil").value; });
    auto* bullet = env.DoString<Bullet*>("return bullet").value;
    ASSERT_NE(bullet, nullptr);
    // Copied while the bullet flies, because its own gid is cleared on return and InPool needs the
    // old one for the lookup.
    const int32_t gid = bullet->gid;
    bool hitShown = false;
    glm::vec3 hitAt(0);
    // The predicate runs before each frame and keeps the first place where the hit effect is seen
    // active; by the end of the loop the bullet is inactive again. 300 frames are about 4.7 s,
    // longer than the 4 s flight, so even a miss has time to end.
    StepsUntil([&] {
        if (!hitShown && bullet->GetHiEffect()->gameObject()->activeSelf()) {
            hitShown = true;
            hitAt = bullet->GetHiEffect()->transform()->position();
        }
        return InPool(*bullet, gid);
    }, 300);
    // Asked again because StepsUntil also returns when its frames run out.
    EXPECT_TRUE(InPool(*bullet, gid));
    EXPECT_TRUE(hitShown);
    // The effect belongs on the wall's front face, at the height of the shot, and not at the
    // bullet's position after the step.
    EXPECT_LT(glm::length(hitAt - glm::vec3(0, 1, 5.85f)), 1e-3f);
    // The eid 3 is the first argument of the trajectory's InitWith, and the id 9 is the number
    // given to GenerateBullet after the track.
    auto after = env.DoString<bool>(R"(
        return #hits == 1 and hits[1].eid == 3 and hits[1].id == 9
            and wallObject.transform.childCount == 1   -- the decal
            and EffectMgr.GetBullet(gid) == nil
            and BulletTrackCache.Instance:Get(BulletTrackCache.CacheID.BulletTrackAimToPoint) == track
    )");
    EXPECT_TRUE(after.ok && after.value) << after.error;
    // This configuration has its own queue, and the one bullet made for it is waiting there.
    EXPECT_EQ(Mgr().FindBulletCache("road/bullet.asset")->queue->size(), 1u);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

}  // namespace
