/*
 * Ties shapes on scene objects to the physics world and answers geometric queries about one shape.
 * Enabling a collider adds it to the world; disabling or destroying it takes it out. Setters store
 * the new value first and request a rebuild only while a body exists. Raycast needs that body,
 * while bounds and ClosestPoint can fall back on the transform. Scene loading goes through the
 * same setters.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/physics/world.h"
#include "engine/transform.h"

namespace engine {

using physics::World;

Collider::Collider() = default;
// The body is not copied, as it belongs to one collider, so a copy starts outside the world.
Collider::Collider(const Collider& other) : Component(other), isTrigger_(other.isTrigger_), center_(other.center_) {}

Collider::~Collider() {
    if (body_)
        if (World* w = World::IfExists()) w->Remove(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    ShapeChanged();
}
void Collider::SetCenter(const glm::vec3& center) {
    center_ = center;
    ShapeChanged();
}
void Collider::ShapeChanged() {
    if (body_) World::Get().Reshape(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return GetComponent<Rigidbody>(); }

void Collider::Awake() {}
void Collider::OnEnable() { World::Get().Add(*this); }
void Collider::OnDisable() {
    if (World* w = World::IfExists()) w->Remove(*this);
}
void Collider::OnDestroy() {}

bool Collider::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit, float maxDistance) const {
    if (!body_) return false;
    const float len = glm::length(direction);
    // Written as negated comparisons so that NaN fails too, along with a zero direction.
    if (!(len > 1e-12f) || !(maxDistance > 0)) return false;
    World::Get().SyncForQuery();
    // Normalising makes maxDistance a world length: direction (0,0,2) with maxDistance 10 ends 10
    // units away, not 20. The cap keeps the end point finite when maxDistance is infinity.
    const glm::vec3 end = origin + direction / len * std::min(maxDistance, 1e5f);
    btCollisionWorld::ClosestRayResultCallback cb(physics::ToBt(origin), physics::ToBt(end));
    const btTransform from(btQuaternion::getIdentity(), physics::ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), physics::ToBt(end));
    btCollisionWorld::rayTestSingle(from, to, &body_->object, body_->shape.get(), body_->object.getWorldTransform(), cb);
    // A fraction of 0 puts the hit at the origin itself, which counts as a miss. `hit` is left
    // untouched on a miss.
    if (!cb.hasHit() || cb.m_closestHitFraction <= 0.0f) return false;
    if (hit) {
        hit->point = physics::ToGlm(cb.m_hitPointWorld);
        hit->normal = glm::normalize(physics::ToGlm(cb.m_hitNormalWorld));
        hit->distance = glm::length(hit->point - origin);
        hit->collider.Reset(const_cast<Collider*>(this));
    }
    return true;
}

std::pair<glm::vec3, glm::vec3> Collider::bounds() const {
    // Without a body both corners collapse to the object's position, or to the world origin if
    // there is no transform; center_ is not applied.
    if (!body_) return {transform() ? transform()->position() : glm::vec3(0), transform() ? transform()->position() : glm::vec3(0)};
    btVector3 lo, hi;
    body_->shape->getAabb(body_->object.getWorldTransform(), lo, hi);
    return {physics::ToGlm(lo), physics::ToGlm(hi)};
}

// Clamps the point in a frame centred on the shape and aligned with its rotation, then maps it
// back. Scale goes into the dimensions instead, so lengths in that frame are world lengths.
glm::vec3 Collider::ClosestPoint(const glm::vec3& point) const {
    const Transform* t = transform();
    if (!t) return point;
    const physics::Pose pose = body_ ? body_->pose : World::PoseOf(*t);
    const glm::vec3 s = glm::abs(pose.scale);
    // The signed scale places the centre, so mirroring moves it: center (1,0,0) with scale
    // (-2,1,1) gives offset (-2,0,0) before rotation. Sizes use the absolute scale `s`.
    const glm::vec3 c = pose.position + pose.rotation * (center_ * pose.scale);
    const glm::quat inv = glm::inverse(pose.rotation);
    const glm::vec3 local = inv * (point - c);
    glm::vec3 nearest = local;
    if (auto* sphere = dynamic_cast<const SphereCollider*>(this)) {
        // The largest axis keeps the sphere round under uneven scale: radius 0.5 with scale
        // (1,3,2) gives 1.5.
        const float r = std::abs(sphere->radius()) * std::max({s.x, s.y, s.z});
        const float d = glm::length(local);
        if (d > r) nearest = local / d * r;
    } else if (auto* box = dynamic_cast<const BoxCollider*>(this)) {
        const glm::vec3 half = glm::abs(box->size()) * s * 0.5f;
        nearest = glm::clamp(local, -half, half);
    } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(this)) {
        const int axis = int(capsule->direction());
        const float r = std::abs(capsule->radius()) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        // Half the straight part between the cap centres. The floor at 0 keeps the clamp bounds
        // below in order when the caps use up the whole height. At unit scale, radius 0.5 and
        // height 2 give 0.5, so local (0,3,0) has its axis point at (0,0.5,0) and ends at (0,1,0).
        const float halfSegment = std::max(std::abs(capsule->height()) * s[axis] * 0.5f - r, 0.0f);
        glm::vec3 onAxis(0.0f);
        onAxis[axis] = std::clamp(local[axis], -halfSegment, halfSegment);
        const glm::vec3 off = local - onAxis;
        const float d = glm::length(off);
        if (d > r) nearest = onAxis + off / d * r;
    }
    return c + pose.rotation * nearest;
}

void SphereCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}
void BoxCollider::SetSize(const glm::vec3& size) {
    size_ = size;
    ShapeChanged();
}
void CapsuleCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
    height_ = h;
    ShapeChanged();
}
void CapsuleCollider::SetDirection(Direction d) {
    direction_ = d;
    ShapeChanged();
}

namespace {

// Passes the current values as fallbacks, so an absent field keeps what the collider has.
void ReadCollider(Collider& c, const rapidjson::Value& f) {
    c.SetIsTrigger(json::Bool(f, "isTrigger", c.isTrigger()));
    c.SetCenter(json::Vec3(f, "center", c.center()));
}

}  // namespace

void RegisterCollider() {
    ComponentRegistry::Register<SphereCollider>(
        "SphereCollider", [](SphereCollider& c, const rapidjson::Value& f, SceneReadContext&) {
            ReadCollider(c, f);
            c.SetRadius(json::Float(f, "radius", c.radius()));
        });
    ComponentRegistry::Register<BoxCollider>("BoxCollider",
                                             [](BoxCollider& c, const rapidjson::Value& f, SceneReadContext&) {
                                                 ReadCollider(c, f);
                                                 c.SetSize(json::Vec3(f, "size", c.size()));
                                             });
    ComponentRegistry::Register<CapsuleCollider>(
        "CapsuleCollider", [](CapsuleCollider& c, const rapidjson::Value& f, SceneReadContext&) {
            ReadCollider(c, f);
            c.SetRadius(json::Float(f, "radius", c.radius()));
            c.SetHeight(json::Float(f, "height", c.height()));
            const int32_t d = json::Int(f, "direction", int32_t(c.direction()));
            // Other numbers keep the current direction, since ClosestPoint indexes vector
            // components with this value.
            if (d >= 0 && d <= 2) c.SetDirection(CapsuleCollider::Direction(d));
        });
}

}  // namespace engine
