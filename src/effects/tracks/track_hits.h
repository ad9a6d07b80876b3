#pragma once
// What the aim-to-point trajectories do when their step crosses a collider or a
// trigger touches the bullet: push loose bodies, let the struck object's
// BulletDestructible decide, show the hit, reflect or chain the bullet.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/physics/raycast_hit.h"

class Bullet;

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace track_hits {

// Layer 13 never stops a bullet's line cast.
constexpr int32_t kSegmentLayerMask = ~(1 << 13);
inline constexpr const char* kRemoveAbleTag = "RemoveAble";
inline constexpr const char* kDecalAbleTag = "DecalAble";

// The state one flight keeps for its hits.
struct Flight {
    Bullet* bullet = nullptr;
    int32_t ownerEid = 0;
    engine::RaycastHit* lastCast = nullptr;  // the trajectory's last line-cast record
    bool* hited = nullptr;
};

// Pushes a loose body ("RemoveAble" with a rigid body) away from the hit; true when
// the surface stops a bullet by itself (such a body, or "DecalAble").
bool HitBack(Bullet& bullet, const glm::vec3& hitNormal, const glm::vec3& hitPos, engine::GameObject* target);

// The hit rule; true when the flight is done. `presented` is where the hit effect
// and decal go. `through` (a trigger contact) leaves the decision to BulletDestructible.
bool HitCollider(const Flight& flight, const glm::vec3& hitNormal, const glm::vec3& hitPos,
                 engine::Collider* collider, const engine::RaycastHit& presented, bool through);

// Line-casts from the bullet's lastPos to where it is and applies the hit rule;
// lastPos then moves up. True when a hit ended the flight.
bool SegmentHitTest(const Flight& flight);

// A trigger contact with `other`, presented at the contact's own point and collider.
void TriggerHit(const Flight& flight, engine::Collider* other);

}  // namespace track_hits
