/*
 * Derives world placement on demand from the local position, rotation and scale by walking up the
 * parents. Nothing is cached, so a local change needs no invalidation, but a world read costs a
 * step per ancestor. World setters convert their input into the parent's space and store local
 * values only. The links themselves live in GameObject and in the scene's root list, and SetParent
 * moves an object between those lists while keeping its scene and active state in step.
 */
#include "engine/transform.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "engine/detail/runtime.h"
#include "engine/log.h"

namespace engine {

using detail::Lifecycle;

Transform::Transform() { isTransform_ = true; }

glm::quat Transform::EulerToQuat(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    // The rightmost factor acts first: z, then x, then y. QuatToEuler must extract in this same
    // order, or angles would not survive a round trip.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 Transform::QuatToEuler(const glm::quat& q) {
    float y = 0, x = 0, z = 0;
    glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), y, x, z);
    // Brings an angle into [0, 360): -90 becomes 270, and 359.9999 becomes 0.
    auto wrap = [](float deg) {
        float w = std::fmod(deg, 360.0f);
        if (w < 0) w += 360.0f;
        if (w >= 359.9995f) w = 0;  // rounding noise near a full turn
        return w;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

glm::vec3 Transform::localEulerAngles() const { return QuatToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { localRotation_ = EulerToQuat(degrees); }

glm::mat4 Transform::localToWorldMatrix() const {
    // Scale applies first, then rotation, then translation: with scale 2 and position (1,0,0), the
    // local point (1,0,0) lands at (3,0,0).
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                  glm::scale(glm::mat4(1.0f), localScale_);
    if (const Transform* p = parent()) return p->localToWorldMatrix() * m;
    return m;
}

// The inverse exists only while no scale factor on the way to the root is 0.
glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const { return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1)); }
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1));
}
// With w = 0 the translation drops out while rotation and scale still apply; the point versions
// use w = 1.
glm::vec3 Transform::TransformVector(const glm::vec3& v) const { return glm::vec3(localToWorldMatrix() * glm::vec4(v, 0)); }

glm::vec3 Transform::position() const {
    // The local position is already in the parent's space, so this object's own rotation and scale
    // play no part.
    if (const Transform* p = parent()) return p->TransformPoint(localPosition_);
    return localPosition_;
}

void Transform::SetPosition(const glm::vec3& pos) {
    if (const Transform* p = parent()) localPosition_ = p->InverseTransformPoint(pos);
    else localPosition_ = pos;
}

glm::quat Transform::rotation() const {
    // Multiplies rotations alone instead of decomposing the matrix, so scale cannot distort the
    // result.
    if (const Transform* p = parent()) return p->rotation() * localRotation_;
    return localRotation_;
}

void Transform::SetRotation(const glm::quat& r) {
    // Solves parent * local = r for local. Normalizing keeps rounding errors from building up over
    // repeated sets.
    if (const Transform* p = parent()) localRotation_ = glm::normalize(glm::inverse(p->rotation()) * r);
    else localRotation_ = glm::normalize(r);
}

glm::vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
    SetPosition(p);
    SetRotation(r);
}

glm::vec3 Transform::lossyScale() const {
    // A per-axis product that ignores rotations between the levels, so it is only approximate when
    // a rotated child sits under unevenly scaled parents.
    if (const Transform* p = parent()) return p->lossyScale() * localScale_;
    return localScale_;
}

void Transform::Translate(const glm::vec3& delta, Space relativeTo) {
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space relativeTo) {
    const glm::quat q = EulerToQuat(eulerDegrees);
    // Multiplying on the right turns about the object's own axes; multiplying the world rotation
    // on the left turns about the world's axes.
    if (relativeTo == Space::Self) localRotation_ = glm::normalize(localRotation_ * q);
    else SetRotation(q * rotation());
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
    glm::vec3 fwd = worldPoint - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (glm::length(fwd) < 1e-6f) return;
    fwd = glm::normalize(fwd);
    glm::vec3 right = glm::cross(worldUp, fwd);
    if (glm::length(right) < 1e-6f) right = glm::cross(glm::vec3(0, 0, 1), fwd);  // looking straight up or down
    // Reached when forward also lies along z, for example with worldUp and the view direction both
    // (0,0,1).
    if (glm::length(right) < 1e-6f) right = glm::vec3(1, 0, 0);
    right = glm::normalize(right);
    const glm::vec3 up = glm::cross(fwd, right);
    // The columns are the images of the x, y and z axes, so local +z ends up pointing at the
    // target.
    SetRotation(glm::quat_cast(glm::mat3(right, up, fwd)));
}

// --- hierarchy ---------------------------------------------------------------

Transform* Transform::parent() const {
    const GameObject* go = gameObject();
    return go && go->parent_ ? go->parent_->transform_ : nullptr;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (Transform* p = t->parent()) t = p;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    // The walk starts at this transform, so it counts as its own child; SetParent relies on that
    // to refuse parenting an object to itself.
    for (const Transform* t = this; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* newParentT, bool worldPositionStays) {
    GameObject* go = gameObject();
    if (!go || go->IsDestroyed()) return;
    GameObject* newParent = newParentT ? newParentT->gameObject() : nullptr;
    if (newParentT && (!newParent || newParent->IsDestroyed() || newParent->destroying_)) {
        Log::Error("[Engine] SetParent: the new parent of '" + go->name() + "' is destroyed");
        return;
    }
    // A cycle would make every walk up the parents endless.
    if (newParent && newParentT->IsChildOf(this)) {
        Log::Error("[Engine] SetParent: '" + go->name() + "' cannot become a child of itself or its descendant");
        return;
    }
    // An object with neither parent nor scene passes on even when the new parent is null, so that
    // it still gets placed among a scene's roots.
    if (newParent == go->parent_ && (newParent || go->scene_)) return;

    // Read before the links change, because these values are computed through the old parent.
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();

    // Holds a reference while the object is in neither list, since the list it leaves may own the
    // last one.
    std::shared_ptr<GameObject> keep = go->shared();
    Scene* scene = go->scene_;
    if (go->parent_) {
        go->parent_->children_.Remove(*go);
        go->parent_ = nullptr;
    } else {
        Lifecycle::DetachRoot(*go);
    }
    if (newParent) {
        go->parent_ = newParent;
        newParent->children_.PushBack(keep);
        Lifecycle::SetSceneRecursive(*go, newParent->scene_);
    } else {
        if (!scene) scene = detail::RT().EnsureActiveScene();
        scene->roots_.PushBack(keep);
        Lifecycle::SetSceneRecursive(*go, scene);
    }
    if (worldPositionStays) {
        // Runs after relinking, so the setters convert through the new parent.
        SetPosition(worldPos);
        SetRotation(worldRot);
        const glm::vec3 ps = newParent ? newParent->transform().lossyScale() : glm::vec3(1.0f);
        // A world scale of 6 under a parent scale of 2 gives a local 3; under a parent scale of 0
        // the 6 is kept rather than divided by zero.
        auto div = [](float a, float b) { return std::abs(b) < 1e-12f ? a : a / b; };
        localScale_ = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
    }
    // A root has no parent to hold it inactive, hence true.
    Lifecycle::RefreshActive(*go, newParent ? newParent->activeInHierarchy_ : true);
}

int32_t Transform::childCount() const {
    const GameObject* go = gameObject();
    return go ? static_cast<int32_t>(go->children_.size()) : 0;
}

Transform* Transform::GetChild(int32_t index) const {
    const GameObject* go = gameObject();
    if (!go || index < 0 || index >= static_cast<int32_t>(go->children_.size())) return nullptr;
    return go->children_[static_cast<size_t>(index)]->transform_;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty segments are skipped, so "a//b/" finds the same child as "a/b".
        if (segment.empty()) continue;
        const Transform* next = nullptr;
        for (int32_t i = 0; i < t->childCount(); ++i) {
            Transform* child = t->GetChild(i);
            if (child->gameObject()->name() == segment) {
                // The first child of that name is taken without backtracking: if two are named "a"
                // and only the second has a "b", "a/b" is not found.
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        t = next;
    }
    // An empty path, or one made only of slashes, never leaves the start and gives null.
    return t == this ? nullptr : const_cast<Transform*>(t);
}

int32_t Transform::GetSiblingIndex() const {
    GameObject* go = gameObject();
    if (!go) return 0;
    const SiblingList* list = go->parent_ ? &go->parent_->children_ : (go->scene_ ? &go->scene_->roots_ : nullptr);
    // A negative IndexOf result is reported as 0, the same as for an object in no list.
    return list ? std::max(list->IndexOf(*go), 0) : 0;
}

void Transform::SetSiblingIndex(int32_t index) {
    GameObject* go = gameObject();
    // Without a parent or a scene there is no sibling list to reorder.
    if (!go || (!go->parent_ && !go->scene_)) return;
    auto& list = go->parent_ ? go->parent_->children_ : go->scene_->roots_;
    list.Move(*go, index);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(INT32_MAX); }

std::string Transform::GetPath() const {
    const GameObject* go = gameObject();
    if (!go) return {};
    // The path begins with the root's own name, whereas Find starts at the children: for "root/a",
    // the root finds "a".
    if (const Transform* p = parent()) return p->GetPath() + "/" + go->name();
    return go->name();
}

}  // namespace engine
