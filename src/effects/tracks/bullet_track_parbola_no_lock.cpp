/*
 * Lands a bullet after a set time by deriving its horizontal speed and launch velocity from that
 * time in Start. Update follows the arc until the time is up, then bombs the destination and calls
 * back once.
 */
#include "effects/tracks/bullet_track_parbola_no_lock.h"

#include "effects/bullet.h"
#include "engine/time.h"
#include "engine/transform.h"

void BulletTrackParbolaNoLock::InitWith(const glm::vec3& dest, float gravity, float flyTime, Callback callback) {
    _destPos = dest;
    _gravity = gravity;
    _flyTime = flyTime;
    _callback = std::move(callback);
    _speed = _yVelocity = _yOrigin = _elapseTime = 0;
    _hited = false;
}

void BulletTrackParbolaNoLock::Start(Bullet* b, Effect*) {
    _bullet = b;
    if (!b) return;
    const glm::vec3 p = b->transform()->position();
    _yOrigin = p.y;
    // No flight time: the first update lands it.
    if (!(_flyTime > 0)) return;
    const float horizontal = glm::length(glm::vec2(_destPos.x - p.x, _destPos.z - p.z));
    _speed = horizontal / _flyTime;
    // With 2 s of flight, gravity 10 and a destination 20 away and 4 higher, the speed is 10 and
    // this is 12; after 2 s the height is 24 - 20 = 4.
    _yVelocity = (_destPos.y - p.y + 0.5f * _gravity * _flyTime * _flyTime) / _flyTime;
}

void BulletTrackParbolaNoLock::Update(float dt) {
    Bullet* b = _bullet.get();
    if (_hited || !b) return;
    _elapseTime += dt;
    const float t = _elapseTime;
    if (t < _flyTime) {
        engine::Transform& tr = *b->transform();
        const glm::vec3 pos = tr.position();
        // The direction is taken anew from the current position, so sideways drift is corrected.
        glm::vec3 h(_destPos.x - pos.x, 0, _destPos.z - pos.z);
        const float length = glm::length(h);
        h = length > 1e-5f ? h / length : glm::vec3(0);
        const float step = _speed * engine::Time::deltaTime();
        const glm::vec3 next(pos.x + step * h.x, _yOrigin + _yVelocity * t - 0.5f * _gravity * t * t,
                             pos.z + step * h.z);
        tr.LookAt(next);
        tr.SetPosition(next);
        return;
    }
    _hited = true;
    // Bombs the exact destination, wherever the last step left the bullet.
    b->Bomb(_destPos);
    if (_callback) _callback(b->gid, _destPos);
}

void BulletTrackParbolaNoLock::Destroy() { BulletTrackCache::Instance().Put(weak_from_this().lock(), kCacheId); }
