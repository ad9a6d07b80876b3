/*
 * Steers a shot by facing its target afresh in each Update and then turning it aside by an angle
 * tied to the distance left. Start records the starting distance, which OffsetAngles uses as its
 * scale, so InitWith and Start must both run before the first Update. TargetPosition feeds the aim
 * and keeps the last known place. A hit, the end of the live time or arrival sets _hited, after
 * which Update and TriggerEnter do nothing.
 */
#include "effects/tracks/bullet_track_aim_to_point_curve.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "effects/bullet.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace {

// Bounds as given, even when lo > hi (a negative limit): lo wins.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

glm::quat AboutAxis(float degrees, const glm::vec3& axis) { return glm::angleAxis(glm::radians(degrees), axis); }

}  // namespace

void BulletTrackAimToPointCurve::InitWith(int32_t ownerEid, const glm::vec3& dest, float offsetDirection,
                                          float liveTime, float speed, float directionInitAngle,
                                          float directionAdjustAngle, engine::Transform* target,
                                          float offsetDirectionX, float directionXInitAngle,
                                          float directionXAdjustAngle) {
    _ownerEid = ownerEid;
    _targetPos = dest;
    _offsetDirection = offsetDirection;
    _liveTime = liveTime;
    _speed = speed;
    _directionInitAngle = directionInitAngle;
    _directionAdjustAngle = directionAdjustAngle;
    _target = target;
    _offsetDirectionX = offsetDirectionX;
    _directionXInitAngle = directionXInitAngle;
    _directionXAdjustAngle = directionXAdjustAngle;
    _elapseTime = 0;
    _hited = false;
    // Seeded here so that a target lost before Start still leaves a point to aim at.
    _lastTargetPos = target ? target->position() : dest;
}

glm::vec3 BulletTrackAimToPointCurve::GetCurvePoint(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                                                    float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float u = 1 - t;
    // The weights sum to 1: at t = 0.5 they are 0.25, 0.5 and 0.25.
    return u * u * p0 + 2 * t * u * p1 + t * t * p2;
}

glm::vec3 BulletTrackAimToPointCurve::TargetPosition() {
    // A target that is gone leaves the last position it was seen at.
    if (engine::Transform* t = _target.get()) _lastTargetPos = t->position();
    return _lastTargetPos;
}

glm::vec2 BulletTrackAimToPointCurve::OffsetAngles(float distance) const {
    // The ratio is capped at 1 when the target moves farther off than the starting distance; a
    // start on the spot gives 0 instead of a division by zero.
    const float r = distanceToTarget > 0 ? std::min(distance / distanceToTarget, 1.0f) : 0.0f;
    // With a starting distance of 20, an initial angle of 60, a direction of 1 and a limit of 45,
    // the yaw is 45 at distance 20 (60 clamped), 30 at 10 and 15 at 5.
    return {Clamp(_directionInitAngle * r * _offsetDirection, -_directionAdjustAngle, _directionAdjustAngle),
            Clamp(_offsetDirectionX * _directionXInitAngle * r, -_directionXAdjustAngle, _directionXAdjustAngle)};
}

void BulletTrackAimToPointCurve::Start(Bullet* b, Effect*) {
    _bullet = b;
    if (!b) return;
    engine::Transform& t = *b->transform();
    distanceToTarget = glm::length(t.position() - _targetPos);
    _isMoving = true;
    t.LookAt(TargetPosition());
    t.SetRotation(t.rotation() * AboutAxis(_directionInitAngle, glm::vec3(0, 1, 0)));
}

void BulletTrackAimToPointCurve::Update(float dt) {
    Bullet* b = _bullet.get();
    if (_hited || !b) return;
    _elapseTime += dt;
    engine::Transform& t = *b->transform();
    const glm::vec3 target = TargetPosition();
    // Facing the target again drops last frame's turn, so the turns don't add up.
    t.LookAt(target);
    const float distance = glm::length(t.position() - target);
    const glm::vec2 turn = OffsetAngles(distance);
    t.SetRotation(t.rotation() * AboutAxis(turn.x, glm::vec3(0, 1, 0)) * AboutAxis(turn.y, glm::vec3(1, 0, 0)));
    if (distance < kArrivalDistance) _isMoving = false;
    if (track_hits::SegmentHitTest(Flight(b))) return;
    // The step is capped at the distance left, so a fast shot can't fly past. That distance was
    // measured before the move, so a shot landing now counts as arrived in the next Update.
    t.SetPosition(t.position() + t.forward() * std::min(_speed * engine::Time::deltaTime(), distance));
    _liveTime -= dt;
    if (_liveTime > 0 && _isMoving) return;
    _hited = true;
    b->Die();
}

void BulletTrackAimToPointCurve::TriggerEnter(engine::Collider* other) {
    if (Bullet* b = _bullet.get(); b && !_hited) track_hits::TriggerHit(Flight(b), other);
}

void BulletTrackAimToPointCurve::Destroy() { BulletTrackCache::Instance().Put(weak_from_this().lock(), kCacheId); }
