#pragma once
// A bullet's trajectory: moves the bullet each frame, hit-tests the step and
// says when the flight is over. Trajectories are pooled; Destroy hands one back.
class Bullet;
class Effect;

namespace engine {
class Collider;
}

class IBulletTrack {
public:
    virtual ~IBulletTrack() = default;
    // The flight is over: the bullet may go back to its pool once its hit presentation ends.
    virtual bool CanRemove() = 0;
    virtual void Start(Bullet* bullet, Effect* flyEffect) = 0;
    virtual void Update(float dt) = 0;
    // Ends the trajectory and returns it to its pool.
    virtual void Destroy() = 0;
    virtual void TriggerEnter(engine::Collider* other) = 0;
};
