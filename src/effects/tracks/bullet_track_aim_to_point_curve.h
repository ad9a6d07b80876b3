#pragma once
// A curving homing shot: each frame it faces its target, turned aside by an
// angle that shrinks as it closes in, so its path bends in and meets the target.
// It strikes whatever it crosses; reaching the target ends it without a hit.
#include <cstdint>

#include <glm/glm.hpp>

#include "effects/tracks/bullet_track.h"
#include "effects/tracks/bullet_track_cache.h"
#include "effects/tracks/track_hits.h"
#include "engine/physics/raycast_hit.h"
#include "engine/ref.h"

namespace engine {
class Transform;
}

class BulletTrackAimToPointCurve final : public IBulletTrack {
public:
    static constexpr auto kCacheId = BulletTrackCache::CacheID::BulletTrackAimToPointCurve;
    // Nearer than this to its target the shot has arrived.
    static constexpr float kArrivalDistance = 0.05f;

    void InitWith(int32_t ownerEid, const glm::vec3& dest, float offsetDirection, float liveTime, float speed,
                  float directionInitAngle, float directionAdjustAngle, engine::Transform* target,
                  float offsetDirectionX, float directionXInitAngle, float directionXAdjustAngle);
    // Kept for scripts; no step reads it.
    void SetBombOnHit(bool b) { _bombOnHit = b; }
    // The quadratic Bezier point at t (clamped to [0, 1]).
    static glm::vec3 GetCurvePoint(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, float t);

    bool CanRemove() override { return _hited; }
    void Start(Bullet* b, Effect* e) override;
    void Update(float dt) override;
    void Destroy() override;
    void TriggerEnter(engine::Collider* other) override;
    int32_t cacheId() const override { return int32_t(kCacheId); }

    // The turn aside (yaw, pitch; degrees) at `distance` from the target.
    glm::vec2 OffsetAngles(float distance) const;
    const glm::vec3& lastTargetPos() const { return _lastTargetPos; }

private:
    track_hits::Flight Flight(Bullet* b) { return {b, _ownerEid, &_hit, &_hited}; }
    // Where the target is, or was last seen.
    glm::vec3 TargetPosition();

    int32_t _ownerEid = 0;
    glm::vec3 _targetPos{0};
    float _speed = 0;
    engine::Ref<Bullet> _bullet;
    float _elapseTime = 0;
    float _liveTime = 0;
    bool _hited = false;
    bool _bombOnHit = true;
    engine::RaycastHit _hit;
    float _offsetDirection = 0;
    float _offsetDirectionX = 0;
    float distanceToTarget = 0;
    float _directionInitAngle = 0;
    float _directionAdjustAngle = 0;
    float _directionXInitAngle = 0;
    float _directionXAdjustAngle = 0;
    bool _isMoving = false;
    engine::Ref<engine::Transform> _target;
    glm::vec3 _lastTargetPos{0};
};
