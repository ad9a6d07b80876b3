#pragma once
// Colliders: shapes on scene objects, placed by their transform (the world
// position, rotation and scale of the object; `center` is in local space).
// An enabled collider of an active object is in the physics world.
//
// A trigger collider takes no part in rigid-body contacts; while it overlaps
// another collider whose layer interacts with its own, both objects' enabled
// components get OnTriggerEnter (the first step of the overlap), OnTriggerStay
// (each later step) and OnTriggerExit (the first step without it), with the
// other collider. A collider that is disabled or destroyed ends its overlaps
// without OnTriggerExit.
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

class Rigidbody;
namespace physics {
struct ColliderBody;
class World;
}  // namespace physics

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    const glm::vec3& center() const { return center_; }
    void SetCenter(const glm::vec3& center);

    // The rigidbody on the same object, or null.
    Rigidbody* attachedRigidbody() const;
    // A ray against this collider alone.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit, float maxDistance) const;
    // The point of the collider nearest to `point` (the point itself when inside).
    glm::vec3 ClosestPoint(const glm::vec3& point) const;
    // World-space bounds (min, max) as placed at the last sync.
    std::pair<glm::vec3, glm::vec3> bounds() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    Collider();
    Collider(const Collider& other);
    // The shape changed: the world rebuilds it.
    void ShapeChanged();

private:
    friend class physics::World;
    friend class Rigidbody;
    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};
    std::unique_ptr<physics::ColliderBody> body_;  // while in the world
};

class SphereCollider final : public Collider {
public:
    SphereCollider() = default;
    SphereCollider(const SphereCollider& other) = default;
    float radius() const { return radius_; }
    void SetRadius(float r);

private:
    float radius_ = 0.5f;
};

class BoxCollider final : public Collider {
public:
    BoxCollider() = default;
    BoxCollider(const BoxCollider& other) = default;
    // Full edge lengths in local space.
    const glm::vec3& size() const { return size_; }
    void SetSize(const glm::vec3& size);

private:
    glm::vec3 size_{1.0f};
};

class CapsuleCollider final : public Collider {
public:
    enum class Direction : int32_t { X = 0, Y = 1, Z = 2 };
    CapsuleCollider() = default;
    CapsuleCollider(const CapsuleCollider& other) = default;
    float radius() const { return radius_; }
    void SetRadius(float r);
    // Total height, end caps included (at least 2 × radius).
    float height() const { return height_; }
    void SetHeight(float h);
    Direction direction() const { return direction_; }
    void SetDirection(Direction d);

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Direction direction_ = Direction::Y;
};

enum class TriggerContact : int32_t { Enter = 0, Stay = 1, Exit = 2 };
// Delivers a trigger contact with `other` to the enabled components of `target`
// as the physics step does (for objects that pass a contact on to another object,
// such as an effect to its parent). Nothing for a null or inactive target.
void SendTriggerContact(GameObject* target, TriggerContact contact, Collider* other);

}  // namespace engine
