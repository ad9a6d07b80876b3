-- The sample's battle map, from its bundle: its battle scene loaded (so the
-- check finds the cover objects the map names), checked, then walked from room
-- to room along the paths a battle would take.
local M = {}

-- The summary line: rooms, covers found in the loaded scene, problems, a walk.
local function Summary(map)
    local problems = map:CheckMapData()
    local found = 0
    for _, blindage in ipairs(map.blindages) do
        if blindage:GetObject() ~= nil then
            found = found + 1
        end
    end
    map:Start(0)
    local walk = { tostring(map:CurrentRoom().id) }
    for _ = 1, 3 do
        local room = map:MoveNext()
        if room == nil then
            break
        end
        walk[#walk + 1] = string.format("%d (%.1f)", room.id, map:CurrentRoomPath().totalDist)
    end
    return string.format("%s: %d rooms, %d of %d covers in the scene, %d problems, walk %s", map.sceneName,
        #map.rooms, found, #map.blindages, problems, table.concat(walk, " -> "))
end

-- Loads the battle scene, then hands the summary line to done.
function M.Tour(done)
    local map = XLoader.Load("map/battle01.asset", MapData)
    if map == nil then
        done("no map")
        return
    end
    XLoader.LoadSceneAsync(map.sceneName, function(loaded)
        if not loaded then
            done("no scene " .. map.sceneName)
            return
        end
        done(Summary(map))
    end)
end

return M
