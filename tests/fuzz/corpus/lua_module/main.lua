-- Entry module of the demo package. The host sets the three flags, then
-- requires this module; from here the scripts drive the game.
print(string.format("[main] _ANDROID=%s _PUBLISH=%s _OVERSEAS=%s",
    tostring(_ANDROID), tostring(_PUBLISH), tostring(_OVERSEAS)))
print("[main] GameVersion " .. GHelper.GameVersion())
-- Each boot starts in a fresh Lua environment: nothing of an earlier boot is left.
-- luacheck: globals fromEarlierBoot
print("[main] left from an earlier boot: " .. tostring(fromEarlierBoot))
fromEarlierBoot = true

local greeting = require "demo.greeting"
print("[main] " .. greeting.Hello())

XLuaHelper.RegistOnAndroidBackKey(function()
    print("[main] back key")
end)
XLuaHelper.UpdateBootingProgress(0.425, "scripts loaded")
XLuaHelper.UpdateBootingProgress(1, "ready")
XLuaHelper.CloseBootScreen()
-- Up and running: the installed release is kept (until this call a release
-- whose entry module fails twice is taken back).
Updater.ConfirmRelease()

-- The boot count lives in the preferences, so it survives the in-process
-- restart that throws this Lua environment away.
local function Finish(mapSummary)
    print("[main] map " .. mapSummary)
    local boots = PrefsHelper.GetInt("DemoBoots", 0) + 1
    PrefsHelper.SetInt("DemoBoots", boots)
    PrefsHelper.Save()
    print("[main] boot " .. boots)
    if boots > 1 then
        print("[main] second boot done, quitting")
        Application.Quit()
        return
    end
    print("[main] restarting the game")
    -- The host and the UI survive scene loads: name them so the restart
    -- removes them and the reloaded "Loader" brings fresh ones.
    GameReloader.RestartGame({ "Game", "UI" })
end

-- The battle map tour loads the map's scene first: the boot goes on when it is done.
require("demo.map_tour").Tour(Finish)
