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

// Registers IBulletTrack without methods, ahead of BindKinds where the kinds name it as their
// base, so a script holding a plain track can only pass it on. A new kind needs an entry in the
// CacheID table here as well as a class in BindKinds.
void BindCache() {
    lua::Class<IBulletTrack>("IBulletTrack");
    // Get and Put both take the kind as an id chosen by the script, and nothing in these bindings
    // compares that id with the track handed over. BulletTrackSerialList::Destroy makes the same
    // Put call itself, with its own id.
    lua::Class<BulletTrackCache>("BulletTrackCache")
        .StaticProperty("Instance", [] { return &BulletTrackCache::Instance(); })
        .Method("Get", [](BulletTrackCache& c, Id cid) { return c.Get(cid); })
        .Method("Put", [](BulletTrackCache& c, TrackPtr btk, Id cid) { c.Put(std::move(btk), cid); })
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

// InitWith is bound on each kind separately because the interface binding has none. Start, Update
// and Destroy are not exposed here, so scripts configure a flight but do not drive it through
// these classes.
void BindKinds() {
    lua::Class<BulletTrackLuaDelegate>("BulletTrackLuaDelegate")
        .Base<IBulletTrack>()
        .Method("InitWith", &BulletTrackLuaDelegate::InitWith);
    lua::Class<BulletTrackKeepTail>("BulletTrackKeepTail")
        .Base<IBulletTrack>()
        .Method("InitWith", &BulletTrackKeepTail::InitWith);
    // Scripts must call InitWith before AddTrack, since it clears earlier entries: two AddTrack
    // calls followed by InitWith leave an empty list. The callback receives a zero-based index, so
    // the first track reports 0 although Lua sequences usually start at 1.
    lua::Class<BulletTrackSerialList>("BulletTrackSerialList")
        .Base<IBulletTrack>()
        .Method("InitWith", &BulletTrackSerialList::InitWith)
        .Method("AddTrack", &BulletTrackSerialList::AddTrack);
    lua::Class<BulletTrackLineLinkToTarget>("BulletTrackLineLinkToTarget")
        .Base<IBulletTrack>()
        .Method("InitWith", &BulletTrackLineLinkToTarget::InitWith);
    lua::Class<BulletTrackParbolaNoLock>("BulletTrackParbolaNoLock")
        .Base<IBulletTrack>()
        .Method("InitWith", &BulletTrackParbolaNoLock::InitWith);
    // The only kind here that also exposes UpdateTarget, separately from its InitWith.
    lua::Class<BulletTrackFlyToTarget>("BulletTrackFlyToTarget")
        .Base<IBulletTrack>()
        .Method("InitWith", &BulletTrackFlyToTarget::InitWith)
        .Method("UpdateTarget", &BulletTrackFlyToTarget::UpdateTarget)
        .Method("SetBombOnHit", &BulletTrackFlyToTarget::SetBombOnHit);
    lua::Class<BulletTrackAimToPoint>("BulletTrackAimToPoint")
        .Base<IBulletTrack>()
        .Method("InitWith", &BulletTrackAimToPoint::InitWith)
        .Method("SetBombOnHit", &BulletTrackAimToPoint::SetBombOnHit);
    // The base is BulletTrackAimToPoint rather than the interface, so SetBombOnHit is left to that
    // binding, while InitWith is bound again for this kind's own version.
    lua::Class<BulletTrackAimToPointParbola>("BulletTrackAimToPointParbola")
        .Base<BulletTrackAimToPoint>()
        .Method("InitWith", &BulletTrackAimToPointParbola::InitWith);
    // This kind derives from the interface directly and therefore binds SetBombOnHit itself.
    // GetCurvePoint is static, so it needs no track from the pool.
    lua::Class<BulletTrackAimToPointCurve>("BulletTrackAimToPointCurve")
        .Base<IBulletTrack>()
        .Method("InitWith", &BulletTrackAimToPointCurve::InitWith)
        .Method("SetBombOnHit", &BulletTrackAimToPointCurve::SetBombOnHit)
        .Static("GetCurvePoint", &BulletTrackAimToPointCurve::GetCurvePoint);
}

}  // namespace

SALVO_LUA_MODULE(effects_tracks) {
    BindCache();
    BindKinds();
}
