-- Combat demo: effects spawned and recycled through their pool, a bullet fired
-- on a pooled trajectory at a target with a collider, sounds by define. Prints
-- what it sees and quits.
local FRAME = 1 / 60
local SPEED = 40

local mgr = EffectMgr.Instance
mgr:InitialCacheStrategy()
XLuaHelper.CloseBootScreen()

-- Sounds: a cached one by define, played again while it still sounds (overlap).
AudioMgr.RegisterConfig(1, "shot", "combat/shot.asset", true, false)
AudioMgr.SetVolumeLevel(AudioConfig.VolumeType.MINOR, 0.5)
AudioMgr.Play("shot")

local function after(seconds, fn)
    XLuaHelper.Yieldk(WaitForSeconds(seconds), fn)
end

-- Effects: three sparks that end after half a second and go back to the pool.
local sparks = {}
for i = 1, 3 do
    EffectMgr.Generate(nil, Vector3(i, 0, 0), Vector3(0, 0, 0), "combat/spark.asset", 0.5, function(effect)
        sparks[#sparks + 1] = effect
        print(string.format("[combat] spark %d id %d", i, effect.gid))
    end)
end

-- A target the bullet can hit once.
local target = GameObject("target")
target.transform.position = Vector3(0, 1, 12)
local box = target:AddComponent("BoxCollider")
box.size = Vector3(2, 2, 0.5)
local destructible = target:AddComponent("BulletDestructible")
local TARGET_EID, SHOOTER_EID = 100, 1
destructible.onHit = function(eid, bullet)
    -- The line cast and the fly effect's trigger may both report the target: one hit.
    if bullet:hasHitedEid(TARGET_EID) then return false end
    bullet:addHitedEid(TARGET_EID)
    print(string.format("[combat] target hit by %d with bullet %d", eid, bullet.bulletId))
    return true
end

local shooter = GameObject("shooter")
shooter.transform.position = Vector3(0, 1, 0)

-- What a window or the pictures of the run show: the range from behind and above the shooter.
local eye = GameObject("Main Camera")
eye.tag = "MainCamera"
eye.transform.position = Vector3(0, 7, -9)
eye.transform:LookAt(Vector3(0, 0, 8))
eye:AddComponent("Camera"):SetBackgroundColor(0.08, 0.1, 0.14, 1)

-- Watches the bullet until it and its trajectory are back in their pools.
local function watch(bullet, gid, track)
    if EffectMgr.GetBullet(gid) == nil then
        print("[combat] bullet back in its pool")
        local again = BulletTrackCache.Instance:Get(BulletTrackCache.CacheID.BulletTrackAimToPoint)
        print(string.format("[combat] trajectory back in its pool: %s", tostring(again == track)))
        return
    end
    after(FRAME, function() watch(bullet, gid, track) end)
end

-- A straight shot from the trajectory pool: it line-casts each step, asks the
-- target's BulletDestructible, shows the hit and decal, and ends the flight.
after(0.2, function()
    local track = BulletTrackCache.Instance:Get(BulletTrackCache.CacheID.BulletTrackAimToPoint)
    track:InitWith(SHOOTER_EID, target.transform.position, 2, SPEED, 0)
    EffectMgr.GenerateBullet("combat/bullet.asset", shooter.transform, Vector3(0, 1, 0), track, 7, function(bullet)
        print(string.format("[combat] bullet %d fired", bullet.gid))
        AudioMgr.Play("shot")
        watch(bullet, bullet.gid, track)
    end)
end)

-- Two more kinds of flight beside the target, so that three are in the air at once: an arc that
-- falls on past its point, and a curving shot that homes in on a post and ends there.
local post = GameObject("post")
post.transform.position = Vector3(5, 1, 10)
after(0.3, function()
    local arc = BulletTrackCache.Instance:Get(BulletTrackCache.CacheID.BulletTrackAimToPointParbola)
    arc:InitWith(SHOOTER_EID, Vector3(-5, 0, 9), 9.8, 2, 10)
    EffectMgr.GenerateBullet("combat/bullet.asset", shooter.transform, Vector3(0, 1, 0), arc, 8, function(bullet)
        print(string.format("[combat] arced bullet %d fired", bullet.gid))
    end)
    local curve = BulletTrackCache.Instance:Get(BulletTrackCache.CacheID.BulletTrackAimToPointCurve)
    curve:InitWith(SHOOTER_EID, post.transform.position, 1, 3, 8, 60, 30, post.transform, 0, 0, 0)
    EffectMgr.GenerateBullet("combat/bullet.asset", shooter.transform, Vector3(0, 1, 0), curve, 9, function(bullet)
        print(string.format("[combat] curving bullet %d fired", bullet.gid))
    end)
end)

-- Later: the sparks come back from their pool.
after(1.5, function()
    EffectMgr.Generate(nil, Vector3(0, 0, 0), Vector3(0, 0, 0), "combat/spark.asset", 0.5, function(effect)
        local reused = false
        for _, s in ipairs(sparks) do
            if s == effect then reused = true end
        end
        print(string.format("[combat] spark again id %d, from the pool: %s", effect.gid, tostring(reused)))
    end)
end)

after(3, function()
    print("[combat] done")
    Application.Quit()
end)
