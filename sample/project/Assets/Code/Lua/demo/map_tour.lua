-- The sample's battle map, from its bundle: checked, then walked from room to
-- room along the paths a battle would take.
local M = {}

function M.Tour()
    local map = XLoader.Load("map/battle01.asset", MapData)
    if map == nil then
        return "no map"
    end
    local problems = map:CheckMapData()
    map:Start(0)
    local walk = { tostring(map:CurrentRoom().id) }
    for _ = 1, 3 do
        local room = map:MoveNext()
        if room == nil then
            break
        end
        walk[#walk + 1] = string.format("%d (%.1f)", room.id, map:CurrentRoomPath().totalDist)
    end
    return string.format("%s: %d rooms, %d problems, walk %s", map.sceneName, #map.rooms, problems,
        table.concat(walk, " -> "))
end

return M
