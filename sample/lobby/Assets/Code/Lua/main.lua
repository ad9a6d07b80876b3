-- Lobby demo: a list of 10,000 players in a virtual list. Every hundredth entry
-- is a section header; the rest are rows filled through their named references.
-- Scripted drags scroll it, a jump goes to the last player, and it prints what
-- it saw: which entries hold rows, how many rows exist, the invites clicked.
local COUNT = 10000

local players = {}
for i = 1, COUNT do
    if i % 100 == 1 then
        players[i] = { header = string.format("Players %d to %d", i, math.min(i + 99, COUNT)) }
    else
        players[i] = { name = string.format("Player %05d", i), level = 1 + (i * 7919) % 60 }
    end
end

-- Booted from the package: the boot screen goes and the lobby scene comes in.
if GameObject.Find("UI/Canvas/Lobby/Players") == nil then
    XLuaHelper.CloseBootScreen()
    SceneManager.LoadScene("Lobby", LoadSceneMode.Additive)
end

local list = GameObject.Find("UI/Canvas/Lobby/Players"):GetComponent("VirtualList")
local invited = {}
local shownFirst, shownLast = -1, -1
local entered = 0

local function label(go, path)
    return go.transform:Find(path).gameObject:GetComponent("Text")
end

list:SetDelegate({
    -- Entries are 0-based in the list; the data is a Lua array.
    OnGetItemName = function(item)
        return players[item.index + 1].header and "Header" or "Row"
    end,
    OnItemEnter = function(item)
        entered = entered + 1
        local data = players[item.index + 1]
        if data.header then
            label(item.gameObject, "Label").text = data.header
            return
        end
        local refs = item:Export({})
        refs.Name:GetComponent("Text").text = data.name
        refs.Level:GetComponent("Text").text = "Lv " .. data.level
        local button = refs.Invite:GetComponent("Button")
        button:RemoveAllListeners()
        button:AddListener(function() invited[#invited + 1] = data.name end)
    end,
    OnItemLeave = function(item)
        assert(item.gameObject == nil, "a leaving entry still holds its row")
    end,
    OnListPosChanged = function(first, last)
        shownFirst, shownLast = first, last
    end,
})

-- Empty first: the tip shows; then the players.
list:Fill(0, false)
print(string.format("[lobby] empty tip shown: %s", tostring(list.emptyTipTextObject.activeSelf)))
list:Fill(COUNT, false)
print(string.format("[lobby] %d entries, rows %d..%d", list.count, shownFirst, shownLast))

local rows = GameObject.Find("UI/Canvas/Lobby/Players/Viewport/List Containner").transform
local function report(what)
    print(string.format("[lobby] %s: entries %d..%d hold rows, %d rows live, %d entered so far",
        what, shownFirst, shownLast, rows.childCount, entered))
end

-- Flicks upward over the list (it spans x 560..1360, y 70..970 on a 1920 x 1080 screen).
local touches = {}
local t = 0.2
for _ = 1, 6 do
    touches[#touches + 1] = string.format('{"time": %.2f, "phase": "down", "x": 960, "y": 200}', t)
    for step = 1, 6 do
        touches[#touches + 1] = string.format('{"time": %.3f, "phase": "move", "x": 960, "y": %d}',
            t + step / 60, 200 + step * 100)
    end
    touches[#touches + 1] = string.format('{"time": %.3f, "phase": "up", "x": 960, "y": 800}', t + 7 / 60)
    t = t + 0.6
end
ScriptedTouches.Queue("[" .. table.concat(touches, ",") .. "]")

-- Once the flicks have settled, the first visible player row's invite button is pressed.
CoroutineHelper.Run(function()
    coroutine.yield(WaitForSeconds(t + 1.5))
    report("after the flicks")
    local first = list:GetItemByIndex(shownFirst)
    if first.gameObject == nil or players[shownFirst + 1].header then
        first = list:GetItemByIndex(shownFirst + 1)
    end
    local refs = first:Export({})
    refs.Invite:GetComponent("Button"):Press()
    print(string.format("[lobby] invited %s", invited[#invited] or "nobody"))
    list:MoveToItem(COUNT - 1)
    report("at the end")
    list:MoveToItem(0)
    report("back at the start")
    print("[lobby] done")
    Application.Quit()
end)
