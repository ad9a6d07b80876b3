#pragma once
// An arced shot: passes through its destination at the flight time given by
// its horizontal speed, falls on beyond it, and strikes whatever it crosses.
#include <cstdint>

#include <glm/glm.hpp>

#include "effects/tracks/bullet_track_aim_to_point.h"

class BulletTrackAimToPointParbola final : public BulletTrackAimToPoint {
public:
    static constexpr auto kCacheId = BulletTrackCache::CacheID::BulletTrackAimToPointParbola;

    void InitWith(int32_t ownerEid, const glm::vec3& dest, float gravity, float liveTime, float speed);

    void Start(Bullet* b, Effect* e) override;
    void Update(float dt) override;
    int32_t cacheId() const override { return int32_t(kCacheId); }

    float flyTime() const { return _flyTime; }
    float yVelocity() const { return _yVelocity; }

private:
    float _flyTime = 0;
    float _yVelocity = 0;
    float _gravity = 0;
    float _yOrigin = 0;
    glm::vec3 _direction{0};
};
