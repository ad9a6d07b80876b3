/*
 * Flies a bullet towards a target component, or to a fixed point when there is none. InitWith sets
 * up the flight, Start binds the bullet, and each Update moves it until it is within _hitRange of
 * _destPos. That ends the flight once, with the optional Bomb and callback.
 */
#include "effects/tracks/bullet_track_fly_to_target.h"

#include "effects/bullet.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "util/log.h"

void BulletTrackFlyToTarget::InitWith(engine::Component* target, const glm::vec3& dest, float hitRange, float speed,
                                      float speedAcc, Callback callback) {
    UpdateTarget(target, dest);
    _hitRange = hitRange;
    _speed = speed;
    _speedAcc = speedAcc;
    _callback = std::move(callback);
    _elapseTime = 0;
    _hited = false;
    _bombOnHit = true;
    // Update does nothing until Start binds a bullet, so a reused object cannot move the one from
    // its previous flight.
    _bullet = nullptr;
    if (speed <= 0 && speedAcc <= 0)
        util::LogError("[BulletTrackFlyToTarget] InitWith: speed {0} and acceleration {1} never reach the target",
                       speed, speedAcc);
}

void BulletTrackFlyToTarget::UpdateTarget(engine::Component* target, const glm::vec3& dest) {
    _target = target;
    _destPos = target ? target->transform()->position() : dest;
}

void BulletTrackFlyToTarget::Start(Bullet* b, Effect*) { _bullet = b; }

void BulletTrackFlyToTarget::Update(float dt) {
    Bullet* b = _bullet.get();
    if (_hited || !b) return;
    _elapseTime += dt;
    const float step = engine::Time::deltaTime() * (_speed + _elapseTime * _speedAcc);
    // A target that is gone leaves the last position it was seen at.
    if (engine::Component* target = _target.get()) _destPos = target->transform()->position();
    engine::Transform& t = *b->transform();
    glm::vec3 pos = t.position();
    const glm::vec3 toDest = _destPos - pos;
    const float distance = glm::length(toDest);
    // The step never overshoots: at distance 10 a step of 2 covers a fifth of the way, while at
    // distance 1 it lands on _destPos. The zero test keeps the division safe when the step is
    // negative.
    pos = distance <= step || distance == 0 ? _destPos : pos + toDest / distance * step;
    t.SetPosition(pos);
    t.LookAt(_destPos);
    if (glm::length(_destPos - pos) > _hitRange) return;
    // Set before Bomb and the callback run, so an Update reached from inside either returns at
    // once.
    _hited = true;
    if (_bombOnHit) b->Bomb(_destPos);
    if (_callback) _callback(b->gid, _destPos);
}

void BulletTrackFlyToTarget::Destroy() { BulletTrackCache::Instance().Put(weak_from_this().lock(), kCacheId); }
