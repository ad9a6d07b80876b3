#pragma once
// A straight shot along the bullet's forward axis that strikes whatever its
// step crosses, until a hit ends it or its live time runs out.
#include <cstdint>

#include <glm/glm.hpp>

#include "effects/tracks/bullet_track.h"
#include "effects/tracks/bullet_track_cache.h"
#include "effects/tracks/track_hits.h"
#include "engine/physics/raycast_hit.h"
#include "engine/ref.h"

class BulletTrackAimToPoint : public IBulletTrack {
public:
    static constexpr auto kCacheId = BulletTrackCache::CacheID::BulletTrackAimToPoint;

    void InitWith(int32_t ownerEid, const glm::vec3& targetPos, float liveTime, float speed, float speedAcc);
    // Kept for scripts; no step of these shots reads it.
    void SetBombOnHit(bool b) { _bombOnHit = b; }

    bool CanRemove() override { return _hited; }
    void Start(Bullet* b, Effect* e) override;
    void Update(float dt) override;
    void Destroy() override;
    void TriggerEnter(engine::Collider* other) override;
    int32_t cacheId() const override { return int32_t(kCacheId); }

    bool bombOnHit() const { return _bombOnHit; }
    float liveTime() const { return _liveTime; }

protected:
    track_hits::Flight Flight(Bullet* b) { return {b, _ownerEid, &_hit, &_hited}; }
    // After the move: a shot whose live time is over ends without a hit presentation.
    void SpendLiveTime(Bullet& b, float dt);

    int32_t _ownerEid = 0;
    glm::vec3 _targetPos{0};
    float _speed = 0;
    float _speedAcc = 0;
    engine::Ref<Bullet> _bullet;
    float _elapseTime = 0;
    float _liveTime = 0;
    bool _hited = false;
    bool _bombOnHit = true;
    engine::RaycastHit _hit;
};
