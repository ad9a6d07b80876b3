-- Combat demo: effects spawned and recycled through their pool, a bullet fired
-- at a target with a collider, sounds by define. Prints what it sees and quits.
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
    print(string.format("[combat] target hit by %d with bullet %d", eid, bullet.bulletId))
    return true
end

local shooter = GameObject("shooter")
shooter.transform.position = Vector3(0, 1, 0)

-- The bullet's flight, stepped from the script: a line cast per frame.
local function fly(bullet, gid)
    if EffectMgr.GetBullet(gid) == nil then
        print("[combat] bullet back in its pool")
        return
    end
    if bullet:IsFlyOver() then
        after(FRAME, function() fly(bullet, gid) end)
        return
    end
    local from = bullet.lastPos
    local to = from + Vector3(0, 0, SPEED * FRAME)
    local hit, info = Physics.Linecast(from, to)
    bullet.transform.position = to
    bullet.lastPos = to
    if hit then
        local struck = info.collider.gameObject:GetComponent("BulletDestructible")
        if struck ~= nil and not bullet:hasHitedEid(TARGET_EID) then
            bullet:addHitedEid(TARGET_EID)
            local taken, reflect, chained = struck:BulletHit(SHOOTER_EID, bullet)
            if taken then
                bullet.transform.position = info.point
                bullet:Bomb()  -- the flight ends here; the hit effect plays at the point
            end
        end
    end
    after(FRAME, function() fly(bullet, gid) end)
end

after(0.2, function()
    EffectMgr.GenerateBullet("combat/bullet.asset", shooter.transform, Vector3(0, 1, 0), nil, 7, function(bullet)
        print(string.format("[combat] bullet %d fired", bullet.gid))
        AudioMgr.Play("shot")
        fly(bullet, bullet.gid)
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
