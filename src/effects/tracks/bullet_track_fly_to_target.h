/*
 * Carries a flight from InitWith through Start to repeated Updates, until _hited lets CanRemove
 * report the end. The destination lives in _destPos, which a live target overwrites on each
 * Update, so the flight can outlast its target.
 */
#pragma once
// Straight homing flight with acceleration toward a target (or a fixed point);
// arrives within the hit range and bombs there.
#include <cstdint>
#include <functional>

#include <glm/glm.hpp>

#include "effects/tracks/bullet_track.h"
#include "effects/tracks/bullet_track_cache.h"
#include "engine/component.h"
#include "engine/ref.h"

class BulletTrackFlyToTarget final : public IBulletTrack {
public:
    static constexpr auto kCacheId = BulletTrackCache::CacheID::BulletTrackFlyToTarget;
    using Callback = std::function<void(int32_t gid, glm::vec3 pos)>;

    void InitWith(engine::Component* target, const glm::vec3& dest, float hitRange, float speed, float speedAcc,
                  Callback callback);
    // May be called in mid-flight to redirect the bullet; speed and elapsed time carry on. A given
    // target wins over dest, and a null one leaves dest as a fixed point.
    void UpdateTarget(engine::Component* target, const glm::vec3& dest);
    // After InitWith, which turns it on.
    void SetBombOnHit(bool b) { _bombOnHit = b; }

    bool CanRemove() override { return _hited; }
    void Start(Bullet* b, Effect* e) override;
    void Update(float dt) override;
    void Destroy() override;
    // Colliders on the way are ignored; only the distance to the destination ends the flight.
    void TriggerEnter(engine::Collider*) override {}
    int32_t cacheId() const override { return int32_t(kCacheId); }

    const glm::vec3& destPos() const { return _destPos; }
    bool bombOnHit() const { return _bombOnHit; }

private:
    glm::vec3 _destPos{0};
    engine::Ref<engine::Component> _target;
    float _speed = 0;
    float _speedAcc = 0;
    engine::Ref<Bullet> _bullet;
    float _elapseTime = 0;
    Callback _callback;
    bool _hited = false;
    float _hitRange = 0;
    bool _bombOnHit = true;
};
