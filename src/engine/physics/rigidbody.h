#pragma once
// A rigid body moved by the physics world at each fixed step, using the
// colliders of its own object as its shape. Non-kinematic bodies write their
// pose back to the transform after each step; kinematic ones follow the
// transform and push others.
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/component.h"

namespace engine {

namespace physics {
struct RigidBodyState;
class World;
}  // namespace physics

// Values as the scripts know them.
enum class ForceMode : int32_t {
    Force = 0,           // mass × distance / time², over the next step
    Impulse = 1,         // mass × distance / time, at once
    VelocityChange = 2,  // distance / time, at once, ignoring mass
    Acceleration = 5,    // distance / time², over the next step, ignoring mass
};

class Rigidbody final : public Component {
public:
    Rigidbody();
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float mass);  // at least 1e-7
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(const glm::vec3& w);

    // Forces act over the next fixed step; impulses and velocity changes at once.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    // Also turns the body by the torque about its centre of mass.
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    // Moves the body (and its transform) at once.
    void MovePosition(const glm::vec3& position);
    bool IsSleeping() const;
    void WakeUp();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class physics::World;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    glm::vec3 velocity_{0.0f};  // while not in the world
    glm::vec3 angularVelocity_{0.0f};
    std::unique_ptr<physics::RigidBodyState> state_;  // while in the world
};

}  // namespace engine
