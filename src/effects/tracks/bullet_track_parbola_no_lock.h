/*
 * Splits the arc's setup in two: InitWith stores the destination, gravity and time, and Start
 * derives the rest from where the bullet is. The destination is a copied point, so a moving target
 * isn't followed.
 */
#pragma once
// A ballistic arc that lands on a point after a fixed flight time, whatever it
// crosses on the way, and bombs there.
#include <cstdint>
#include <functional>

#include <glm/glm.hpp>

#include "effects/tracks/bullet_track.h"
#include "effects/tracks/bullet_track_cache.h"
#include "engine/ref.h"

class BulletTrackParbolaNoLock final : public IBulletTrack {
public:
    static constexpr auto kCacheId = BulletTrackCache::CacheID::BulletTrackParbolaNoLock;
    using Callback = std::function<void(int32_t gid, glm::vec3 pos)>;

    // A flyTime of zero or less lands the bullet on the first Update.
    void InitWith(const glm::vec3& dest, float gravity, float flyTime, Callback callback);

    bool CanRemove() override { return _hited; }
    void Start(Bullet* b, Effect* e) override;
    void Update(float dt) override;
    void Destroy() override;
    void TriggerEnter(engine::Collider*) override {}
    int32_t cacheId() const override { return int32_t(kCacheId); }

    // Horizontal speed; zero until Start derives it.
    float speed() const { return _speed; }
    float yVelocity() const { return _yVelocity; }

private:
    glm::vec3 _destPos{0};
    float _flyTime = 0;
    float _speed = 0;
    float _yVelocity = 0;
    float _gravity = 0;
    // Launch height, from which Update measures the arc.
    float _yOrigin = 0;
    float _elapseTime = 0;
    bool _hited = false;
    engine::Ref<Bullet> _bullet;
    Callback _callback;
};
