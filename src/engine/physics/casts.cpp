// Physics queries: ray and line casts, overlap tests, settings.
#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics.h"
#include "engine/physics/world.h"
#include "engine/transform.h"

namespace engine {

using physics::ColliderBody;
using physics::World;

namespace {

// Long rays lose precision in float; no scene of ours is this big.
constexpr float kMaxRayLength = 1e5f;

// An explicit Collide wins over the global setting, UseGlobal defers to it, and any other value
// leaves triggers out.
bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && physics::GlobalSettings().queriesHitTriggers);
}

// The filter shared by the ray and overlap callbacks: returns the body behind a Bullet object, or
// null when the query must skip it.
const ColliderBody* Admitted(const btCollisionObject* o, uint32_t mask, bool triggers) {
    // The tag is checked before the cast, because the user pointer is taken for a ColliderBody on
    // the strength of this index alone.
    if (o->getUserIndex() != physics::kColliderObject) return nullptr;
    auto* b = static_cast<const ColliderBody*>(o->getUserPointer());
    // Bit n of the mask admits layer n: mask 5 (binary 101) lets layers 0 and 2 through, while
    // layer 1 gives (5 >> 1) & 1 = 0 and is skipped.
    if (!((mask >> b->layer) & 1u) || (b->trigger && !triggers)) return nullptr;
    return b;
}

// Bullet reports some normals in the hit object's own space. Those are turned by the object's
// rotation alone, since a direction must not pick up its position.
glm::vec3 WorldNormal(const btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A zero normal stays zero, as normalizing it would divide by zero.
    if (n.length2() > 0) n.normalize();
    return physics::ToGlm(n);
}

// Keeps the nearest admitted hit. Its needsCollision replaces Bullet's own group and mask test, so
// the query's layer mask and trigger choice decide alone.
struct ClosestCallback final : btCollisionWorld::RayResultCallback {
    uint32_t mask;
    bool triggers;
    glm::vec3 normal{0.0f};
    ClosestCallback(uint32_t m, bool t) : mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Admitted(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers) != nullptr;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Returning the current fraction unchanged leaves the ray at its present length, so bodies
        // farther along can still be hit.
        if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;  // the origin is inside: no hit
        // Both base members must be set: Bullet cuts later tests at m_closestHitFraction, and
        // hasHit() looks at m_collisionObject.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = WorldNormal(r, normalInWorldSpace);
        return r.m_hitFraction;
    }
};

// Collects hits along the whole ray in the order Bullet reports them; AllHits sorts them
// afterwards. Reports are not merged by body.
struct AllCallback final : btCollisionWorld::RayResultCallback {
    struct Hit {
        float fraction;
        const ColliderBody* body;
        glm::vec3 normal;
    };
    uint32_t mask;
    bool triggers;
    // Refers to the caller's vector, which must outlive the callback.
    std::vector<Hit>& hits;
    AllCallback(uint32_t m, bool t, std::vector<Hit>& out) : mask(m), triggers(t), hits(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Admitted(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers) != nullptr;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        hits.push_back({r.m_hitFraction, static_cast<const ColliderBody*>(r.m_collisionObject->getUserPointer()),
                        WorldNormal(r, normalInWorldSpace)});
        // The fraction is never lowered here. Returning the hit's own fraction would shorten the
        // ray and lose the hits behind it.
        return m_closestHitFraction;
    }
};

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The segment of a ray cast; false when there is nothing to cast.
bool Segment(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, glm::vec3& end, float& length) {
    // The negated comparison also turns away a NaN distance. An infinite one passes and is cut to
    // kMaxRayLength below.
    if (!Finite(origin) || !Finite(direction) || !(maxDistance > 0)) return false;
    const float dirLength = glm::length(direction);
    if (!(dirLength > 1e-12f)) return false;
    length = std::min(maxDistance, kMaxRayLength);
    // The direction need not be normalized: (0, 0, 2) with a distance of 5 has length 2, so the
    // end lies 5 units along z, not 10.
    end = origin + direction / dirLength * length;
    return true;
}

// Expects length to be the distance between from and to. With a length of 20 and a fraction of
// 0.25, the point is a quarter of the way along and the distance is 5.
RaycastHit MakeHit(const glm::vec3& from, const glm::vec3& to, float length, float fraction, const ColliderBody* b,
                   const glm::vec3& normal) {
    RaycastHit hit;
    hit.point = from + (to - from) * fraction;
    hit.normal = normal;
    hit.distance = length * fraction;
    hit.collider.Reset(b->owner);
    return hit;
}

// Common end of Raycast and Linecast. hit may be null when a yes or no is enough, and it is left
// untouched on a miss.
bool Closest(const glm::vec3& from, const glm::vec3& to, float length, RaycastHit* hit, int32_t layerMask,
             QueryTriggerInteraction q) {
    World* world = World::IfExists();
    if (!world || world->colliderCount() == 0) return false;
    world->SyncForQuery();
    // The unsigned cast keeps layer 31 an ordinary bit when shifting, and a mask of -1 becomes all
    // 32 layers.
    ClosestCallback cb(uint32_t(layerMask), HitTriggers(q));
    world->collisionWorld().rayTest(physics::ToBt(from), physics::ToBt(to), cb);
    if (!cb.hasHit()) return false;
    // The user pointer can be cast without another check, because needsCollision has already
    // passed the object through Admitted.
    if (hit)
        *hit = MakeHit(from, to, length, cb.m_closestHitFraction,
                       static_cast<const ColliderBody*>(cb.m_collisionObject->getUserPointer()), cb.normal);
    return true;
}

// Hits of one cast, nearest first, in storage kept between casts.
const std::vector<AllCallback::Hit>& AllHits(const glm::vec3& from, const glm::vec3& to, int32_t layerMask,
                                             QueryTriggerInteraction q) {
    // One buffer serves every call, which saves allocations once it has grown. The returned
    // reference shows the latest cast, so callers must finish reading before another cast starts,
    // and calls must not overlap.
    static std::vector<AllCallback::Hit> hits;
    // Cleared ahead of the early return, so a cast without a world or colliders yields nothing
    // instead of the previous hits.
    hits.clear();
    World* world = World::IfExists();
    if (!world || world->colliderCount() == 0) return hits;
    world->SyncForQuery();
    AllCallback cb(uint32_t(layerMask), HitTriggers(q), hits);
    world->collisionWorld().rayTest(physics::ToBt(from), physics::ToBt(to), cb);
    // Equal fractions fall back to the body id, which keeps the order repeatable: (0.5, id 7),
    // (0.5, id 3), (0.2, id 9) come out as ids 9, 3, 7.
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.body->id < b.body->id;
    });
    return hits;
}

// Copies the shared hits into a vector of the caller's own, which later casts do not disturb.
std::vector<RaycastHit> All(const glm::vec3& from, const glm::vec3& to, float length, int32_t layerMask,
                            QueryTriggerInteraction q) {
    const auto& hits = AllHits(from, to, layerMask, q);
    std::vector<RaycastHit> out;
    out.reserve(hits.size());
    for (const auto& h : hits) out.push_back(MakeHit(from, to, length, h.fraction, h.body, h.normal));
    return out;
}

bool CheckLayer(int32_t layer, const char* what) {
    // Callers use the layer as an array index and a shift count, so both bounds must hold first.
    if (layer >= 0 && layer < LayerMask::kLayerCount) return true;
    Log::Error(std::string("[Physics] ") + what + ": layer " + std::to_string(layer) + " is out of range 0..31");
    return false;
}

}  // namespace

// Looked up through the collider at the time of the call; null when the collider handle is empty.
Transform* RaycastHit::transform() const {
    auto* c = collider.get();
    return c ? c->transform() : nullptr;
}
Rigidbody* RaycastHit::rigidbody() const {
    auto* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit, float maxDistance,
                      int32_t layerMask, QueryTriggerInteraction triggers) {
    glm::vec3 end;
    float length;
    // end and length are set only when Segment succeeds, so they must not be read after a false.
    if (!Segment(origin, direction, maxDistance, end, length)) return false;
    return Closest(origin, end, length, hit, layerMask, triggers);
}

// Casts between the given points as they are: unlike Raycast, the length is not capped at
// kMaxRayLength. Points that coincide count as a miss.
bool Physics::Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit* hit, int32_t layerMask,
                       QueryTriggerInteraction triggers) {
    if (!Finite(start) || !Finite(end)) return false;
    const float length = glm::length(end - start);
    if (!(length > 1e-12f)) return false;
    return Closest(start, end, length, hit, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            int32_t layerMask, QueryTriggerInteraction triggers) {
    glm::vec3 end;
    float length;
    if (!Segment(origin, direction, maxDistance, end, length)) return {};
    return All(origin, end, length, layerMask, triggers);
}

std::vector<RaycastHit> Physics::LinecastAll(const glm::vec3& start, const glm::vec3& end, int32_t layerMask,
                                             QueryTriggerInteraction triggers) {
    if (!Finite(start) || !Finite(end)) return {};
    const float length = glm::length(end - start);
    if (!(length > 1e-12f)) return {};
    return All(start, end, length, layerMask, triggers);
}

int32_t Physics::RaycastNonAlloc(const glm::vec3& origin, const glm::vec3& direction, std::span<RaycastHit> results,
                                 float maxDistance, int32_t layerMask, QueryTriggerInteraction triggers) {
    glm::vec3 end;
    float length;
    if (!Segment(origin, direction, maxDistance, end, length)) return 0;
    const auto& hits = AllHits(origin, end, layerMask, triggers);
    // When the span is too small the nearest hits win: five hits and room for three store the
    // first three and return 3. Elements past the returned count keep their old values.
    const size_t n = std::min(hits.size(), results.size());
    for (size_t i = 0; i < n; ++i)
        results[i] = MakeHit(origin, end, length, hits[i].fraction, hits[i].body, hits[i].normal);
    return int32_t(n);
}

// Tests a temporary sphere against the world and returns each touched collider's owner once,
// ordered by body id.
std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& center, float radius, int32_t layerMask,
                                              QueryTriggerInteraction q) {
    World* world = World::IfExists();
    // A zero radius is accepted, while negative and NaN radii give an empty result.
    if (!world || world->colliderCount() == 0 || !Finite(center) || !(radius >= 0)) return {};
    world->SyncForQuery();
    struct Callback final : btCollisionWorld::ContactResultCallback {
        uint32_t mask;
        bool triggers;
        const btCollisionObject* probe;
        std::vector<const ColliderBody*> found;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return Admitted(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers) != nullptr;
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            // A positive distance means a gap between the shapes; zero or less means they touch or
            // overlap.
            if (cp.getDistance() > 0) return 0;
            // The probe may arrive on either side of the pair, so the other object is picked by
            // comparing pointers.
            const btCollisionObject* other = a->getCollisionObject() == probe ? b->getCollisionObject()
                                                                                          : a->getCollisionObject();
            if (auto* body = Admitted(other, mask, triggers)) found.push_back(body);
            return 0;
        }
    } cb;
    cb.mask = uint32_t(layerMask);
    cb.triggers = HitTriggers(q);
    // A zero radius is raised to 0.0001, so the probe keeps some size.
    btSphereShape shape(std::max(radius, 1e-4f));
    // The probe is never added to the world. It points at the shape on the stack, which is
    // declared first and so outlives it.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), physics::ToBt(center)));
    cb.probe = &probe;
    world->collisionWorld().contactTest(&probe, cb);
    // A body can report several contact points. Sorting by id puts its repeats side by side, as
    // unique needs: ids 4, 2, 4 become 2, 4, 4 and then 2, 4. This relies on ids differing between
    // bodies.
    std::sort(cb.found.begin(), cb.found.end(), [](auto* a, auto* b) { return a->id < b->id; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    std::vector<Collider*> out;
    for (auto* b : cb.found) out.push_back(b->owner);
    return out;
}

glm::vec3 Physics::gravity() { return physics::GlobalSettings().gravity; }
// The setting is stored even when there is no world; an existing one is told at once.
void Physics::SetGravity(const glm::vec3& g) {
    physics::GlobalSettings().gravity = g;
    if (World* w = World::IfExists()) w->ApplyGravity();
}
bool Physics::queriesHitTriggers() { return physics::GlobalSettings().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool hit) { physics::GlobalSettings().queriesHitTriggers = hit; }
bool Physics::autoSyncTransforms() { return physics::GlobalSettings().autoSyncTransforms; }
void Physics::SetAutoSyncTransforms(bool sync) { physics::GlobalSettings().autoSyncTransforms = sync; }
void Physics::SyncTransforms() {
    if (World* w = World::IfExists()) w->Sync();
}

void Physics::IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore) {
    // Both layers are checked before either mask changes, so a bad argument never leaves a
    // one-sided entry.
    if (!CheckLayer(layer1, "IgnoreLayerCollision") || !CheckLayer(layer2, "IgnoreLayerCollision")) return;
    auto& masks = physics::GlobalSettings().layerMasks;
    if (ignore) {
        // The table is kept symmetric: ignoring layers 3 and 5 clears bit 5 in masks[3] and bit 3
        // in masks[5].
        masks[layer1] &= ~(1u << layer2);
        masks[layer2] &= ~(1u << layer1);
    } else {
        masks[layer1] |= 1u << layer2;
        masks[layer2] |= 1u << layer1;
    }
    // Pairs already found stay in the broadphase; the dispatcher filters them too.
}

bool Physics::GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) {
    // An out-of-range layer logs an error and reads as not ignored.
    if (!CheckLayer(layer1, "GetIgnoreLayerCollision") || !CheckLayer(layer2, "GetIgnoreLayerCollision")) return false;
    return !physics::LayersInteract(layer1, layer2);
}

int32_t Physics::colliderCount() {
    World* w = World::IfExists();
    return w ? w->colliderCount() : 0;
}

}  // namespace engine
