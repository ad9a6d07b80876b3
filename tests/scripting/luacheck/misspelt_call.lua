-- A script with misspelt framework names: luacheck with the generated globals must flag each,
-- on the class tables and on the objects their static properties hand out.
local handle = XLoader.LoadAsnyc("ui/panel", function(asset)
    GLog.Inof("loaded {0}", asset)
end)
local entry = XManifest.Instance:Fnid("ui/panel")
local track = BulletTrackCache.Instance:Gett("track")
return handle, entry, track
