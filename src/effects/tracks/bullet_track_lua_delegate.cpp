#include "effects/tracks/bullet_track_lua_delegate.h"

#include "effects/bullet.h"
#include "effects/effect.h"
#include "scripting/lua_table_delegate.h"

namespace {

const std::string kStart = "Start";
const std::string kUpdate = "Update";
const std::string kCanRemove = "CanRemove";

}  // namespace

bool BulletTrackLuaDelegate::CanRemove() {
    auto d = _delegate;
    return d && d->CallLua<bool>(kCanRemove);
}

void BulletTrackLuaDelegate::Start(Bullet* b, Effect* e) {
    // Keep the delegate while the script runs: it may hand this trajectory a new one.
    if (auto d = _delegate) d->Action(kStart, b, e);
}

void BulletTrackLuaDelegate::Update(float dt) {
    if (auto d = _delegate) d->Action(kUpdate, dt);
}

void BulletTrackLuaDelegate::Destroy() { BulletTrackCache::Instance().Put(weak_from_this().lock(), kCacheId); }
