// The engine's own gizmos: every enabled collider as a wire shape (triggers in
// yellow, solid ones in green), at its object's placement and scale.
#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/gizmos.h"
#include "engine/transform.h"

namespace engine {

namespace {

// Picks the shape by trying the concrete collider types in turn; a collider of another type sets
// the colour but draws nothing. One without a transform has no placement and is skipped.
void DrawCollider(render::GizmoCanvas& canvas, const Collider& c) {
    const Transform* t = c.transform();
    if (!t) return;
    canvas.SetColor(c.isTrigger() ? glm::vec4(1.0f, 0.9f, 0.1f, 1.0f) : glm::vec4(0.2f, 1.0f, 0.3f, 1.0f));
    // A mirrored object has negative scale; the absolute value keeps sizes and radii positive, so
    // -2 counts as 2.
    const glm::vec3 scale = glm::abs(t->lossyScale());
    const glm::vec3 center = t->TransformPoint(c.center());
    const glm::quat rotation = t->rotation();
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        canvas.WireBox(center, box->size() * scale, rotation);
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at scale
        // (1, 3, 2) gives 1.5.
        canvas.WireSphere(center, sphere->radius() * std::max({scale.x, scale.y, scale.z}));
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        const int axis = int(capsule->direction());
        glm::vec3 along(0.0f);
        along[axis] = 1.0f;
        // Only the two axes across the capsule widen it: for axis 1 they are 2 and 0.
        const float radius = capsule->radius() * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
        // The height includes both caps, so this is half of the straight part: height 2 and radius
        // 0.5 at scale 1 give 0.5. A capsule shorter than its two caps clamps to 0 and becomes a
        // sphere.
        const float half = std::max(capsule->height() * scale[axis] * 0.5f - radius, 0.0f);
        const glm::vec3 a = rotation * along;
        // Shifting the components round gives a perpendicular unit axis, as (0, 1, 0) becomes (0,
        // 0, 1); the cross product supplies the third.
        const glm::vec3 b = rotation * glm::vec3(along.z, along.x, along.y);
        const glm::vec3 d = glm::cross(a, b);
        for (float end : {-half, half}) canvas.Circle(center + a * end, b, d, radius);
        for (const glm::vec3& side : {b, -b, d, -d})
            canvas.Line(center + side * radius - a * half, center + side * radius + a * half);
        canvas.WireSphere(center + a * half, radius);
        canvas.WireSphere(center - a * half, radius);
    }
}

void DrawColliders(render::GizmoCanvas& canvas) {
    for (GameObject* root : render::SceneRoots())
        for (const Collider* c : root->GetComponentsInChildren<Collider>())
            if (c->isActiveAndEnabled()) DrawCollider(canvas, *c);
}

}  // namespace

void RegisterColliderGizmos() { render::AddGizmoSource("colliders", DrawColliders); }

}  // namespace engine
