#pragma once
// What a ray or line cast struck.
#include <glm/glm.hpp>

#include "engine/ref.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    glm::vec3 point{0.0f};   // world position of the hit
    glm::vec3 normal{0.0f};  // surface normal there, unit length, facing the ray
    float distance = 0.0f;   // from the cast's origin along the ray
    Ref<Collider> collider;  // reads null once the collider is destroyed

    // The struck collider's transform and rigidbody, or null.
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

// Whether casts report trigger colliders. UseGlobal follows Physics::queriesHitTriggers.
enum class QueryTriggerInteraction : int32_t { UseGlobal = 0, Ignore = 1, Collide = 2 };

}  // namespace engine
