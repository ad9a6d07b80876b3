// Script view of the trajectories: the pool BulletTrackCache with its kinds,
// and each kind's configuration. Scripts take a trajectory from the pool,
// configure it with InitWith and hand it to EffectMgr.GenerateBullet.
#include "effects/bullet.h"
#include "effects/effect.h"
#include "effects/tracks/bullet_track_aim_to_point.h"
#include "effects/tracks/bullet_track_aim_to_point_curve.h"
#include "effects/tracks/bullet_track_aim_to_point_parbola.h"
#include "effects/tracks/bullet_track_cache.h"
#include "effects/tracks/bullet_track_fly_to_target.h"
#include "effects/tracks/bullet_track_keep_tail.h"
#include "effects/tracks/bullet_track_line_link_to_target.h"
#include "effects/tracks/bullet_track_lua_delegate.h"
#include "effects/tracks/bullet_track_parbola_no_lock.h"
#include "effects/tracks/bullet_track_serial_list.h"
#include "engine/transform.h"
#include "lua/lua_class.h"
#include "scripting/lua_table_delegate.h"

namespace {

using Id = BulletTrackCache::CacheID;
using TrackPtr = std::shared_ptr<IBulletTrack>;

// IBulletTrack is registered bare, as the type through which scripts hold and pass a trajectory of
// whatever kind. Its Start, Update and Destroy are not bound here.
void BindCache() {
    lua::Class<IBulletTrack>("IBulletTrack");
    // Get and Put both pass on the id the script names, so a script has to put a track back under
    // the kind it was taken as. The nine CacheID names match the nine classes bound in BindKinds;
    // a new kind needs an entry in both places.
    lua::Class<BulletTrackCache>("BulletTrackCache")
        .StaticProperty("Instance", []() -> BulletTrackCache& { return BulletTrackCache::Instance(); })
        .Method(
            "Get", [](BulletTrackCache& c, Id cid) { return c.Get(cid); }, "cid")
        .Method(
            "Put", [](BulletTrackCache& c, TrackPtr btk, Id cid) { c.Put(std::move(btk), cid); }, "btk, cid")
        .Method("Clear", &BulletTrackCache::Clear)
        .Enum<Id>("CacheID", {{"BulletTrackLuaDelegate", Id::BulletTrackLuaDelegate},
                              {"BulletTrackKeepTail", Id::BulletTrackKeepTail},
                              {"BulletTrackSerialList", Id::BulletTrackSerialList},
                              {"BulletTrackLineLinkToTarget", Id::BulletTrackLineLinkToTarget},
                              {"BulletTrackParbolaNoLock", Id::BulletTrackParbolaNoLock},
                              {"BulletTrackFlyToTarget", Id::BulletTrackFlyToTarget},
                              {"BulletTrackAimToPoint", Id::BulletTrackAimToPoint},
                              {"BulletTrackAimToPointParbola", Id::BulletTrackAimToPointParbola},
                              {"BulletTrackAimToPointCurve", Id::BulletTrackAimToPointCurve}});
}

// The string after a member pointer names the arguments in call order, so it has to change
// together with the C++ signature.
void BindKinds() {
    lua::Class<BulletTrackLuaDelegate>("BulletTrackLuaDelegate")
        .Base<IBulletTrack>()
        .Method("InitWith", &BulletTrackLuaDelegate::InitWith, "d");
    lua::Class<BulletTrackKeepTail>("BulletTrackKeepTail")
        .Base<IBulletTrack>()
        .Method("InitWith", &BulletTrackKeepTail::InitWith, "tailKeepTime");
    // InitWith empties the list, so scripts call it before AddTrack. onTraceStart gets a
    // zero-based index, unlike Lua's own counting: the first track reports 0, the second 1, each
    // just after that track's Start.
    lua::Class<BulletTrackSerialList>("BulletTrackSerialList")
        .Base<IBulletTrack>()
        .Method("InitWith", &BulletTrackSerialList::InitWith, "onTraceStart")
        .Method("AddTrack", &BulletTrackSerialList::AddTrack, "track");
    // Both ends are passed as a pair, the object first and then a position: startTrans with
    // startPos, target with targetPos.
    lua::Class<BulletTrackLineLinkToTarget>("BulletTrackLineLinkToTarget")
        .Base<IBulletTrack>()
        .Method("InitWith", &BulletTrackLineLinkToTarget::InitWith,
                "startTrans, startPos, target, targetPos, stayTime, callback");
    lua::Class<BulletTrackParbolaNoLock>("BulletTrackParbolaNoLock")
        .Base<IBulletTrack>()
        .Method("InitWith", &BulletTrackParbolaNoLock::InitWith, "dest, gravity, flyTime, callback");
    // SetBombOnHit has to follow InitWith, which would otherwise set the flag back to true.
    // UpdateTarget takes the same leading pair as InitWith, target and then dest.
    lua::Class<BulletTrackFlyToTarget>("BulletTrackFlyToTarget")
        .Base<IBulletTrack>()
        .Method("InitWith", &BulletTrackFlyToTarget::InitWith, "target, dest, hitRange, speed, speedAcc, callback")
        .Method("UpdateTarget", &BulletTrackFlyToTarget::UpdateTarget, "target, dest")
        .Method("SetBombOnHit", &BulletTrackFlyToTarget::SetBombOnHit, "b",
                "b: the bullet explodes when it reaches the target (InitWith sets it true)");
    lua::Class<BulletTrackAimToPoint>("BulletTrackAimToPoint")
        .Base<IBulletTrack>()
        .Method("InitWith", &BulletTrackAimToPoint::InitWith, "ownerEid, targetPos, liveTime, speed, speedAcc")
        .Method("SetBombOnHit", &BulletTrackAimToPoint::SetBombOnHit, "b",
                "b: kept, but no step of this kind reads it");
    // Based on BulletTrackAimToPoint, so SetBombOnHit is not bound again here. Its InitWith has
    // five arguments like the base's but in another order: the third is gravity where the base has
    // liveTime, and liveTime and speed each move one place back.
    lua::Class<BulletTrackAimToPointParbola>("BulletTrackAimToPointParbola")
        .Base<BulletTrackAimToPoint>()
        .Method("InitWith", &BulletTrackAimToPointParbola::InitWith, "ownerEid, dest, gravity, liveTime, speed");
    // Based on IBulletTrack directly, so it binds its own SetBombOnHit. In InitWith the three X
    // arguments come last, after target, and not beside their counterparts. GetCurvePoint is
    // static, so scripts can call it without a track.
    lua::Class<BulletTrackAimToPointCurve>("BulletTrackAimToPointCurve")
        .Base<IBulletTrack>()
        .Method("InitWith", &BulletTrackAimToPointCurve::InitWith,
                "ownerEid, dest, offsetDirection, liveTime, speed, directionInitAngle, directionAdjustAngle, target, "
                "offsetDirectionX, directionXInitAngle, directionXAdjustAngle")
        .Method("SetBombOnHit", &BulletTrackAimToPointCurve::SetBombOnHit, "b",
                "b: kept, but no step of this kind reads it")
        .Static("GetCurvePoint", &BulletTrackAimToPointCurve::GetCurvePoint, "_p0, _p1, _p2, t");
}

}  // namespace

SALVO_LUA_MODULE(effects_tracks) {
    // Goes first, so that IBulletTrack is registered by the time BindKinds names it as a base.
    BindCache();
    BindKinds();
}
