-- A script with misspelt framework names: luacheck with the generated globals must flag both.
local handle = XLoader.LoadAsnyc("ui/panel", function(asset)
    GLog.Inof("loaded {0}", asset)
end)
return handle
