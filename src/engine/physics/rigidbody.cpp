/*
 * Keeps a rigid body's settings in the component and passes motion requests to the Bullet body
 * while one exists. Enabling registers with the world; disabling or destruction unregisters.
 * Changes to mass, drag, gravity use and kinematic mode only set fields and mark the state dirty,
 * whereas velocities, forces and moves go straight to the body. Velocity reads prefer the live
 * body and otherwise return the stored value.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/physics/world.h"
#include "engine/transform.h"

namespace engine {

using physics::World;

Rigidbody::Rigidbody() = default;
// Reads velocities through the getters, since the stored fields hold the last value set and can
// lag behind a moving body. The state is not copied, so the copy starts outside the world.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o), mass_(o.mass_), drag_(o.drag_), angularDrag_(o.angularDrag_), useGravity_(o.useGravity_),
      isKinematic_(o.isKinematic_), velocity_(o.velocity()), angularVelocity_(o.angularVelocity()) {}

Rigidbody::~Rigidbody() {
    if (state_)
        if (World* w = World::IfExists()) w->RemoveBody(*this);
}

void Rigidbody::Awake() {}
void Rigidbody::OnEnable() { World::Get().AddBody(*this); }
void Rigidbody::OnDisable() {
    if (World* w = World::IfExists()) w->RemoveBody(*this);
}
void Rigidbody::OnDestroy() {}

namespace {
// Null without a state, and callers also handle a null from LiveBody.
btRigidBody* Body(const std::unique_ptr<physics::RigidBodyState>& s) {
    return s ? World::Get().LiveBody(*s) : nullptr;
}
}  // namespace

void Rigidbody::SetMass(float mass) {
    // The floor keeps mass above zero: SetMass(0) stores 1e-7.
    mass_ = std::max(mass, 1e-7f);
    if (state_) state_->dirty = true;
}
void Rigidbody::SetUseGravity(bool use) {
    if (useGravity_ == use) return;
    useGravity_ = use;
    if (state_) state_->dirty = true;
}
void Rigidbody::SetIsKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    if (state_) state_->dirty = true;
}
void Rigidbody::SetDrag(float drag) {
    drag_ = std::max(drag, 0.0f);
    if (state_) state_->dirty = true;
}
void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = std::max(drag, 0.0f);
    if (state_) state_->dirty = true;
}

glm::vec3 Rigidbody::velocity() const {
    auto* b = Body(state_);
    return b ? physics::ToGlm(b->getLinearVelocity()) : velocity_;
}
void Rigidbody::SetVelocity(const glm::vec3& v) {
    // Stored even when no body takes it, so a rigidbody outside the world still reports it.
    velocity_ = v;
    if (auto* b = Body(state_); b && !isKinematic_) {
        b->setLinearVelocity(physics::ToBt(v));
        // Bullet does not move a sleeping body, so the new velocity needs the wake-up.
        b->activate(true);
    }
}
glm::vec3 Rigidbody::angularVelocity() const {
    auto* b = Body(state_);
    return b ? physics::ToGlm(b->getAngularVelocity()) : angularVelocity_;
}
void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    angularVelocity_ = w;
    if (auto* b = Body(state_); b && !isKinematic_) {
        b->setAngularVelocity(physics::ToBt(w));
        b->activate(true);
    }
}

// Forces need a body in the world that moves by itself; elsewhere they are ignored.
void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    auto* b = Body(state_);
    if (!b || isKinematic_) return;
    b->activate(true);
    const btVector3 f = physics::ToBt(force);
    switch (mode) {
        // Forces add up in Bullet until a step uses them; impulses change velocity at once.
        case ForceMode::Force: b->applyCentralForce(f); break;
        // Multiplying by mass cancels Bullet's division by it: acceleration 3 on mass 4 applies
        // force 12, which accelerates the body by 3.
        case ForceMode::Acceleration: b->applyCentralForce(f * mass_); break;
        case ForceMode::Impulse: b->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: b->applyCentralImpulse(f * mass_); break;
    }
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode) {
    auto* b = Body(state_);
    if (!b || isKinematic_) return;
    b->activate(true);
    // Bullet takes the offset from the centre of mass in world axes: position (1,2,0) with the
    // centre at (1,0,0) gives (0,2,0).
    const btVector3 rel = physics::ToBt(position) - b->getCenterOfMassPosition();
    const btVector3 f = physics::ToBt(force);
    switch (mode) {
        case ForceMode::Force: b->applyForce(f, rel); break;
        case ForceMode::Acceleration: b->applyForce(f * mass_, rel); break;
        case ForceMode::Impulse: b->applyImpulse(f, rel); break;
        case ForceMode::VelocityChange: b->applyImpulse(f * mass_, rel); break;
    }
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    auto* b = Body(state_);
    if (!b || isKinematic_) return;
    b->activate(true);
    const btVector3 t = physics::ToBt(torque);
    switch (mode) {
        case ForceMode::Force: b->applyTorque(t); break;
        case ForceMode::Acceleration: b->applyTorque(t * mass_); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: b->applyTorqueImpulse(t * mass_); break;
    }
}

void Rigidbody::MovePosition(const glm::vec3& position) {
    if (!gameObject()) return;
    gameObject()->transform().SetPosition(position);
    if (state_ && state_->body) {
        // Starts from the current transform so that the body keeps its rotation.
        btTransform t = state_->body->getWorldTransform();
        t.setOrigin(physics::ToBt(position));
        state_->body->setWorldTransform(t);
        // Must follow SetPosition, because it records the pose the transform has after the move.
        state_->written = World::PoseOf(gameObject()->transform());
        state_->body->activate(true);
    }
}

bool Rigidbody::IsSleeping() const {
    auto* b = Body(state_);
    return b && b->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::WakeUp() {
    if (auto* b = Body(state_)) b->activate(true);
}

void RegisterRigidbody() {
    ComponentRegistry::Register<Rigidbody>("Rigidbody", [](Rigidbody& r, const rapidjson::Value& f, SceneReadContext&) {
        // Values go through the setters, so their limits hold for scene data too: a drag of -1
        // becomes 0.
        r.SetMass(json::Float(f, "mass", r.mass()));
        r.SetUseGravity(json::Bool(f, "useGravity", r.useGravity()));
        r.SetIsKinematic(json::Bool(f, "isKinematic", r.isKinematic()));
        r.SetDrag(json::Float(f, "drag", r.drag()));
        r.SetAngularDrag(json::Float(f, "angularDrag", r.angularDrag()));
    });
}

}  // namespace engine
