/*
 * Forwards a trajectory's Start, Update and CanRemove to the functions of a Lua table delegate.
 * Failed calls do not stop the flight; they go through Failed, which counts them in _failures and
 * thins out the log. ReportRepeats closes that count when the delegate is replaced or the
 * trajectory is destroyed.
 */
#include "effects/tracks/bullet_track_lua_delegate.h"

#include "effects/bullet.h"
#include "effects/effect.h"
#include "lua/script_errors.h"
#include "scripting/lua_table_delegate.h"
#include "util/log.h"

namespace {

const std::string kStart = "Start";
const std::string kUpdate = "Update";
const std::string kCanRemove = "CanRemove";

}  // namespace

void BulletTrackLuaDelegate::InitWith(std::shared_ptr<LuaTableDelegate> d) {
    // Runs before the swap so that the old delegate's failures are reported and the new one starts
    // counting from zero.
    ReportRepeats();
    _delegate = std::move(d);
}

// A script error repeats every frame: the first is logged with its traceback, the rest counted.
void BulletTrackLuaDelegate::Failed(const std::string& funName, const std::string& error) {
    lua::CountScriptError();
    if (++_failures == 1) util::LogError("[Lua] trajectory {0}: {1}", funName, error);
    else if (_failures == 100 || _failures % 10000 == 0)
        util::LogError("[Lua] trajectory: {0} failed calls since the first error", _failures);
}

void BulletTrackLuaDelegate::ReportRepeats() {
    if (_failures > 1) util::LogError("[Lua] trajectory ended after {0} failed calls", _failures);
    _failures = 0;
}

bool BulletTrackLuaDelegate::CanRemove() {
    auto d = _delegate;
    if (!d) return false;
    auto r = d->TryCall<bool>(kCanRemove);
    if (!r.ok) Failed(kCanRemove, r.error);
    // A failed call counts as false, so a script error here keeps the flight going.
    return r.ok && r.value;
}

void BulletTrackLuaDelegate::Start(Bullet* b, Effect* e) {
    // Keep the delegate while the script runs: it may hand this trajectory a new one.
    if (auto d = _delegate)
        if (auto r = d->TryAction(kStart, b, e); !r.ok) Failed(kStart, r.error);
}

void BulletTrackLuaDelegate::Update(float dt) {
    if (auto d = _delegate)
        if (auto r = d->TryAction(kUpdate, dt); !r.ok) Failed(kUpdate, r.error);
}

void BulletTrackLuaDelegate::Destroy() {
    ReportRepeats();
    BulletTrackCache::Instance().Put(weak_from_this().lock(), kCacheId);
}
