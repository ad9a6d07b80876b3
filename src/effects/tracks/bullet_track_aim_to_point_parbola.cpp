/*
 * Flies an arc whose horizontal direction and launch velocity are solved once in Start from the
 * bullet's position. Update advances x and z step by step but computes the height directly from
 * the elapsed time. Hit handling, live time and the return to the pool come from the base class.
 */
#include "effects/tracks/bullet_track_aim_to_point_parbola.h"

#include <cmath>

#include "effects/bullet.h"
#include "engine/time.h"
#include "engine/transform.h"

void BulletTrackAimToPointParbola::InitWith(int32_t ownerEid, const glm::vec3& dest, float gravity, float liveTime,
                                            float speed) {
    _ownerEid = ownerEid;
    _gravity = gravity;
    _targetPos = dest;
    _liveTime = liveTime;
    _speed = speed;
    _yVelocity = _yOrigin = _elapseTime = 0;
    _hited = false;
}

void BulletTrackAimToPointParbola::Start(Bullet* b, Effect*) {
    _bullet = b;
    if (!b) return;
    const glm::vec3 p = b->transform()->position();
    const glm::vec3 horizontal(_targetPos.x - p.x, 0, _targetPos.z - p.z);
    const float distance = glm::length(horizontal);
    const float rise = _targetPos.y - p.y;
    _yOrigin = p.y;
    // A near-zero horizontal distance gives no direction, and dividing by it would spoil the
    // position.
    _direction = distance > 1e-5f ? horizontal / distance : glm::vec3(0);
    // Straight above or below: the speed carries it vertically to the destination.
    _flyTime = (distance > 1e-5f ? distance : std::abs(rise)) / _speed;
    // Rejects the infinity or NaN that a zero speed gives, and a negative time.
    if (std::isfinite(_flyTime) && _flyTime > 0) {
        // Solves rise = v * T - g * T * T / 2 for v. Distance 20 at speed 10 takes 2 s; with
        // gravity 10 and no rise v is 10, so the shot is 5 up after 1 s and level again after 2 s.
        _yVelocity = (rise + 0.5f * _gravity * _flyTime * _flyTime) / _flyTime;
    } else {
        // Already there, or no speed: it drops from rest.
        _flyTime = 0;
        _yVelocity = 0;
    }
}

void BulletTrackAimToPointParbola::Update(float dt) {
    Bullet* b = _bullet.get();
    if (_hited || !b) return;
    _elapseTime += dt;
    const float t = _elapseTime;
    engine::Transform& tr = *b->transform();
    const glm::vec3 pos = tr.position();
    const float step = _speed * engine::Time::deltaTime();
    // Height is measured from the launch height, so rounding doesn't build up over the frames.
    const glm::vec3 next(pos.x + step * _direction.x, _yOrigin + _yVelocity * t - 0.5f * _gravity * t * t,
                         pos.z + step * _direction.z);
    tr.LookAt(next);
    if (track_hits::SegmentHitTest(Flight(b))) return;
    tr.SetPosition(next);
    SpendLiveTime(*b, dt);
}
