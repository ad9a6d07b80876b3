-- A rewarded-ad round: load, show as soon as it is loaded, report whether the
-- player earned the reward. Callbacks arrive on the main thread.
local M = {}

function M.Play(ad, unitId, onDone)
    ad.adUnitId = unitId
    ad.onAdLoaded = function()
        GLog.Log("[rewarded_ad] loaded, showing")
        ad:Show()
    end
    ad.onAdFailedToLoad = function(code, message)
        GLog.Log("[rewarded_ad] no ad: " .. code .. " " .. message)
        onDone(false)
    end
    ad.onAdClose = function(earned)
        GLog.Log("[rewarded_ad] closed, earned " .. tostring(earned))
        if earned then GameSDK.FirebaseTrack("reward_granted", '{"unit":"' .. unitId .. '"}') end
        onDone(earned)
    end
    ad:Create()
end

return M
