#pragma once
// The Bullet collision world behind engine::Physics. Engine-internal.
//
// Every collider in the world has a collision object of its own, used by casts
// and trigger tests. A collider on an object with a Rigidbody takes no contacts
// itself: the body carries a compound of its object's solid colliders and
// collides with the solid colliders of others. Pairs are filtered by the layer
// matrix in our own broadphase filter and dispatcher.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics {

// What a collision object's user index says it is.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    bool operator==(const Pose&) const = default;
};

struct ColliderBody {
    Collider* owner = nullptr;
    uint64_t id = 0;  // order of entry, for a stable delivery order
    int32_t layer = 0;
    bool trigger = false;
    Rigidbody* rigidbody = nullptr;  // the body that carries this collider, if any
    Pose pose;                        // the transform it was last placed at
    std::unique_ptr<btCollisionShape> shape;
    btCollisionObject object;
};

struct RigidBodyState {
    Rigidbody* owner = nullptr;
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btEmptyShape> empty;
    std::unique_ptr<btRigidBody> body;
    Pose written;      // the pose last written to (or read from) the transform
    bool dirty = true;  // rebuild before the next step or query
    int32_t layer = 0;
};

class World {
public:
    static World& Get();
    static World* IfExists();
    static void Drop();

    World();
    ~World();

    void Add(Collider& c);
    void Remove(Collider& c);
    void Reshape(Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void MarkBodyDirty(Rigidbody& rb);
    // The body, rebuilt first when a setting changed.
    btRigidBody* LiveBody(RigidBodyState& s);

    // Places colliders (and kinematic bodies) at their transforms.
    void Sync();
    void SyncForQuery();
    // One fixed step: bodies move, transforms follow, triggers are delivered.
    void Step(float dt);

    btCollisionWorld& collisionWorld() { return *world_; }
    int32_t colliderCount() const { return int32_t(colliders_.size()); }
    void ApplyGravity();
    // Whether two collision objects may touch (layers, triggers, own colliders).
    static bool Interact(const btCollisionObject* a, const btCollisionObject* b);
    const std::vector<ColliderBody*>& colliders() const { return colliders_; }

    // Shape of a collider at a pose (scale baked in); null for a degenerate one.
    static std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const glm::vec3& scale);
    static btTransform ToBt(const Pose& pose, const glm::vec3& center);
    static Pose PoseOf(const Transform& t);

private:
    void PlaceCollider(ColliderBody& b, bool force);
    void RebuildBody(RigidBodyState& s);
    void AttachColliders(Rigidbody& rb);
    void DeliverTriggers();

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<ColliderBody*> colliders_;  // entry order
    std::vector<RigidBodyState*> bodies_;
    std::unordered_map<uint64_t, ColliderBody*> byId_;
    uint64_t nextId_ = 1;
    int32_t syncedFrame_ = -1;
    std::vector<std::pair<uint64_t, uint64_t>> touching_;  // trigger pairs of the last step, sorted
    std::vector<std::pair<uint64_t, uint64_t>> scratchPairs_;
    using PairEvent = std::pair<std::pair<uint64_t, uint64_t>, int>;
    std::vector<PairEvent> scratchEvents_;
};

// Settings that outlive the world.
struct Settings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    bool autoSyncTransforms = false;
    uint32_t layerMasks[32];
    Settings() {
        for (auto& m : layerMasks) m = 0xFFFFFFFFu;
    }
};
Settings& GlobalSettings();
inline bool LayersInteract(int32_t a, int32_t b) { return (GlobalSettings().layerMasks[a & 31] >> (b & 31)) & 1u; }

inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace engine::physics
