#pragma once
// Physics queries and settings over the collision world of the engine (Bullet
// inside; nothing of it shows here).
//
// The world holds every enabled collider of an active object. It steps once per
// fixed step of the frame loop (after FixedUpdate): rigid bodies move, then
// trigger contacts are delivered (OnTriggerEnter / Stay / Exit, see Component).
// Collider placement follows the transforms at each step and at the first query
// of each frame; a transform moved later in the frame is seen by queries after
// Physics::SyncTransforms() (or at once with autoSyncTransforms).
//
// Layers: a collider is on its object's layer. Two colliders interact (contacts,
// triggers) unless their layers are marked ignored in the layer collision
// matrix. Casts take a layer mask: bit n admits layer n.
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/raycast_hit.h"

namespace engine {

class Physics final {
public:
    static constexpr int32_t kIgnoreRaycastLayer = 1 << 2;
    static constexpr int32_t kDefaultRaycastLayers = ~kIgnoreRaycastLayer;
    static constexpr int32_t kAllLayers = -1;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // --- casts: the closest hit ---
    // A ray from `origin` along `direction` (need not be unit length) up to
    // `maxDistance`. Colliders that contain the origin are not hit.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit = nullptr,
                        float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The segment from `start` to `end`.
    static bool Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit* hit = nullptr,
                         int32_t layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // --- casts: every hit, nearest first ---
    static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                              float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> LinecastAll(const glm::vec3& start, const glm::vec3& end,
                                               int32_t layerMask = kDefaultRaycastLayers,
                                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Into caller storage, nearest first; the count written (at most results.size()).
    static int32_t RaycastNonAlloc(const glm::vec3& origin, const glm::vec3& direction, std::span<RaycastHit> results,
                                   float maxDistance = kInfinity, int32_t layerMask = kDefaultRaycastLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Colliders whose shape overlaps the sphere.
    static std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                                int32_t layerMask = kAllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // --- settings ---
    static glm::vec3 gravity();
    static void SetGravity(const glm::vec3& g);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    static bool autoSyncTransforms();
    static void SetAutoSyncTransforms(bool sync);
    // Moves every collider to its transform now.
    static void SyncTransforms();

    // The layer collision matrix (symmetric). Out-of-range layers: one error line.
    static void IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int32_t layer1, int32_t layer2);

    // Colliders in the world (enabled, on active objects).
    static int32_t colliderCount();
};

}  // namespace engine
