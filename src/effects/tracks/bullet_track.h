#pragma once
// A bullet's trajectory: moves the bullet each frame, hit-tests the step and
// says when the flight is over. Trajectories are pooled; Destroy hands one back.
#include <cstdint>
#include <memory>

class Bullet;
class Effect;

namespace engine {
class Collider;
}

class IBulletTrack : public std::enable_shared_from_this<IBulletTrack> {
public:
    virtual ~IBulletTrack() = default;
    // The flight is over: the bullet may go back to its pool once its hit presentation ends.
    virtual bool CanRemove() = 0;
    virtual void Start(Bullet* bullet, Effect* flyEffect) = 0;
    virtual void Update(float dt) = 0;
    // Ends the trajectory and returns it to its pool.
    virtual void Destroy() = 0;
    virtual void TriggerEnter(engine::Collider* other) = 0;

    // The pool kind (BulletTrackCache::CacheID) of this object; -1 for trajectories kept outside the pool.
    virtual int32_t cacheId() const { return -1; }

private:
    friend class BulletTrackCache;
    bool pooled_ = false;  // sitting in a pool stack
};
