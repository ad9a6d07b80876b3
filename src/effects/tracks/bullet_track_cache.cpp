/*
 * Hands out trajectory objects by kind and takes them back for reuse. Get pops the kind's stack or
 * falls back to Make, and Put checks an object's kind and its pooled_ flag before stacking it. An
 * entry of _poolMap has no stack until the first Get of its kind. The pooled_ flag is true just
 * while an object sits on a stack, so Get, Put and Clear keep it in step with the stacks.
 */
#include "effects/tracks/bullet_track_cache.h"

#include "core/glog.h"
#include "core/run.h"
#include "effects/tracks/bullet_track_aim_to_point.h"
#include "effects/tracks/bullet_track_aim_to_point_curve.h"
#include "effects/tracks/bullet_track_aim_to_point_parbola.h"
#include "effects/tracks/bullet_track_fly_to_target.h"
#include "effects/tracks/bullet_track_keep_tail.h"
#include "effects/tracks/bullet_track_line_link_to_target.h"
#include "effects/tracks/bullet_track_lua_delegate.h"
#include "effects/tracks/bullet_track_parbola_no_lock.h"
#include "effects/tracks/bullet_track_serial_list.h"
#include "util/log.h"

BulletTrackCache& BulletTrackCache::Instance() {
    return core::ClaimedForRun<BulletTrackCache, &BulletTrackCache::Clear>();
}

const char* BulletTrackCache::Name(CacheID cid) {
    switch (cid) {
        case CacheID::BulletTrackLuaDelegate: return "BulletTrackLuaDelegate";
        case CacheID::BulletTrackKeepTail: return "BulletTrackKeepTail";
        case CacheID::BulletTrackSerialList: return "BulletTrackSerialList";
        case CacheID::BulletTrackLineLinkToTarget: return "BulletTrackLineLinkToTarget";
        case CacheID::BulletTrackParbolaNoLock: return "BulletTrackParbolaNoLock";
        case CacheID::BulletTrackFlyToTarget: return "BulletTrackFlyToTarget";
        case CacheID::BulletTrackAimToPoint: return "BulletTrackAimToPoint";
        case CacheID::BulletTrackAimToPointParbola: return "BulletTrackAimToPointParbola";
        case CacheID::BulletTrackAimToPointCurve: return "BulletTrackAimToPointCurve";
    }
    // Put's error lines pass kinds that failed validation, and cacheId() may be -1, so values
    // outside the enum do reach this return.
    return "unknown";
}

BulletTrackCache::TrackPtr BulletTrackCache::Make(CacheID cid) {
    switch (cid) {
        case CacheID::BulletTrackLuaDelegate: return std::make_shared<BulletTrackLuaDelegate>();
        case CacheID::BulletTrackKeepTail: return std::make_shared<BulletTrackKeepTail>();
        case CacheID::BulletTrackSerialList: return std::make_shared<BulletTrackSerialList>();
        case CacheID::BulletTrackLineLinkToTarget: return std::make_shared<BulletTrackLineLinkToTarget>();
        case CacheID::BulletTrackParbolaNoLock: return std::make_shared<BulletTrackParbolaNoLock>();
        case CacheID::BulletTrackFlyToTarget: return std::make_shared<BulletTrackFlyToTarget>();
        case CacheID::BulletTrackAimToPoint: return std::make_shared<BulletTrackAimToPoint>();
        case CacheID::BulletTrackAimToPointParbola: return std::make_shared<BulletTrackAimToPointParbola>();
        case CacheID::BulletTrackAimToPointCurve: return std::make_shared<BulletTrackAimToPointCurve>();
    }
    return nullptr;
}

BulletTrackCache::TrackPtr BulletTrackCache::Get(CacheID cid) {
    if (!Valid(cid)) {
        util::LogError("[BulletTrackCache] Get: no trajectory kind {0}", int32_t(cid));
        return nullptr;
    }
    auto& stack = _poolMap[size_t(cid)];
    // The stack is made even though it starts empty, because Put accepts a kind only once its
    // stack exists. The first Get goes on to Make, and that object can be pooled later.
    if (!stack) stack.emplace();
    if (stack->empty()) return Make(cid);
    TrackPtr track = std::move(stack->back());
    stack->pop_back();
    // Left set, the flag would make the next Put refuse this object as pooled already, and it
    // would never be reused.
    track->pooled_ = false;
    return track;
}

void BulletTrackCache::Put(TrackPtr btk, CacheID cid) {
    // A trajectory's Destroy may pass weak_from_this().lock(), which is null for an object no
    // shared_ptr owns; that is ignored without an error line.
    if (!btk) return;
    // Valid must come first because cid indexes _poolMap: -1 or 9 stops here before the array is
    // touched.
    if (!Valid(cid) || !_poolMap[size_t(cid)]) {
        util::LogError("bullet track cache miss:{0}", Name(cid));
        return;
    }
    // A wrong kind on a stack would hand scripts an object of another class; one
    // object twice would fly two bullets on one trajectory.
    if (btk->cacheId() != int32_t(cid)) {
        util::LogError("[BulletTrackCache] Put: a {0} is no {1}, dropped", Name(CacheID(btk->cacheId())), Name(cid));
        return;
    }
    if (btk->pooled_) {
        util::LogError("[BulletTrackCache] Put: this {0} is pooled already", Name(cid));
        return;
    }
    btk->pooled_ = true;
    _poolMap[size_t(cid)]->push_back(std::move(btk));
}

void BulletTrackCache::Clear() {
    for (auto& stack : _poolMap) {
        if (!stack) continue;
        // Code outside the pool may still share ownership of the object, so its flag is reset
        // before the stack lets go; otherwise a later Put of it would be refused.
        for (const TrackPtr& track : *stack) track->pooled_ = false;
        stack->clear();
    }
}

size_t BulletTrackCache::pooledCount(CacheID cid) const {
    return Valid(cid) && _poolMap[size_t(cid)] ? _poolMap[size_t(cid)]->size() : 0;
}

bool BulletTrackCache::hasStack(CacheID cid) const { return Valid(cid) && _poolMap[size_t(cid)].has_value(); }
