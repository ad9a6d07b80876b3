#pragma once
// A trajectory written in Lua: the bound table's "Start", "Update" and
// "CanRemove" are called without the table itself; a missing one is skipped
// (a missing "CanRemove" never ends the flight).
#include <cstdint>
#include <memory>
#include <string>

#include "effects/tracks/bullet_track.h"
#include "effects/tracks/bullet_track_cache.h"

class LuaTableDelegate;

class BulletTrackLuaDelegate final : public IBulletTrack {
public:
    static constexpr auto kCacheId = BulletTrackCache::CacheID::BulletTrackLuaDelegate;

    void InitWith(std::shared_ptr<LuaTableDelegate> d);

    bool CanRemove() override;
    void Start(Bullet* b, Effect* e) override;
    void Update(float dt) override;
    void Destroy() override;
    void TriggerEnter(engine::Collider*) override {}
    int32_t cacheId() const override { return int32_t(kCacheId); }

private:
    void Failed(const std::string& funName, const std::string& error);
    // The count of failures after the first, once the flight is over.
    void ReportRepeats();

    std::shared_ptr<LuaTableDelegate> _delegate;
    int32_t _failures = 0;
};
