#pragma once
// Holds the bullet still for a while with parts of its fly effect hidden (the
// objects its ReferGameObjects lists), then shows them again.
#include <cstdint>

#include "effects/tracks/bullet_track.h"
#include "effects/tracks/bullet_track_cache.h"
#include "engine/ref.h"

class BulletTrackKeepTail final : public IBulletTrack {
public:
    static constexpr auto kCacheId = BulletTrackCache::CacheID::BulletTrackKeepTail;

    void InitWith(float tailKeepTime);

    bool CanRemove() override { return _tailKeepTime <= 0; }
    void Start(Bullet* b, Effect* e) override;
    void Update(float dt) override;
    void Destroy() override;
    void TriggerEnter(engine::Collider*) override {}
    int32_t cacheId() const override { return int32_t(kCacheId); }

    // The scene objects listed by the effect's ReferGameObjects, (de)activated.
    static void SetListedActive(Effect* effect, bool active);

private:
    float _tailKeepTime = 0;
    engine::Ref<Effect> _effect;
};
