/*
 * Flies a shot in a straight line whose direction is fixed once, in Start. InitWith comes first,
 * since Start faces the point it stored. Each Update then tests for a hit, moves the bullet and
 * spends live time, and _hited stops all further work.
 */
#include "effects/tracks/bullet_track_aim_to_point.h"

#include "effects/bullet.h"
#include "engine/time.h"
#include "engine/transform.h"

void BulletTrackAimToPoint::InitWith(int32_t ownerEid, const glm::vec3& targetPos, float liveTime, float speed,
                                     float speedAcc) {
    _ownerEid = ownerEid;
    _targetPos = targetPos;
    _liveTime = liveTime;
    _speed = speed;
    _speedAcc = speedAcc;
    _elapseTime = 0;
    _hited = false;
    _bombOnHit = false;
}

void BulletTrackAimToPoint::Start(Bullet* b, Effect*) {
    _bullet = b;
    if (b) b->transform()->LookAt(_targetPos);
}

void BulletTrackAimToPoint::Update(float dt) {
    Bullet* b = _bullet.get();
    if (_hited || !b) return;
    _elapseTime += dt;
    if (track_hits::SegmentHitTest(Flight(b))) return;
    engine::Transform& t = *b->transform();
    // Speed grows with flight time: 10 with acceleration 4 is 12 after 0.5 s, so a 0.02 s frame
    // moves it 0.24.
    t.SetPosition(t.position() + t.forward() * (engine::Time::deltaTime() * (_speed + _elapseTime * _speedAcc)));
    SpendLiveTime(*b, dt);
}

void BulletTrackAimToPoint::SpendLiveTime(Bullet& b, float dt) {
    _liveTime -= dt;
    if (_liveTime > 0) return;
    _hited = true;
    b.Die();
}

void BulletTrackAimToPoint::TriggerEnter(engine::Collider* other) {
    if (Bullet* b = _bullet.get(); b && !_hited) track_hits::TriggerHit(Flight(b), other);
}

void BulletTrackAimToPoint::Destroy() {
    // The virtual cacheId sends a derived track to its own stack; Put drops a mismatched kind.
    BulletTrackCache::Instance().Put(weak_from_this().lock(), BulletTrackCache::CacheID(cacheId()));
}
