#pragma once
// A trajectory written in Lua: the bound table's "Start", "Update" and
// "CanRemove" are called without the table itself; a missing one is skipped
// (a missing "CanRemove" never ends the flight).
#include <cstdint>
#include <memory>

#include "effects/tracks/bullet_track.h"
#include "effects/tracks/bullet_track_cache.h"

class LuaTableDelegate;

class BulletTrackLuaDelegate final : public IBulletTrack {
public:
    static constexpr auto kCacheId = BulletTrackCache::CacheID::BulletTrackLuaDelegate;

    void InitWith(std::shared_ptr<LuaTableDelegate> d) { _delegate = std::move(d); }

    bool CanRemove() override;
    void Start(Bullet* b, Effect* e) override;
    void Update(float dt) override;
    void Destroy() override;
    void TriggerEnter(engine::Collider*) override {}
    int32_t cacheId() const override { return int32_t(kCacheId); }

private:
    std::shared_ptr<LuaTableDelegate> _delegate;
};
