// Ray and line casts against known shapes: hit point, normal, distance, collider;
// layer masks and the layer matrix; triggers in casts; transforms followed.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics.h"
#include "engine/transform.h"
#include "engine/engine_fixture.h"

namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::GameObject;
using engine::Physics;
using engine::RaycastHit;
using engine::SphereCollider;
using glm::vec3;

// Fixture that places one collider of a chosen type per object. Layer and position are set before
// the collider is added, so it starts out where the test wants it. The returned pointer is not
// owned, and it must not be used once its object is destroyed.
class PhysicsCasts : public engine_test::EngineTest {
protected:
    template <class C>
    C* Make(const std::string& name, vec3 at, int32_t layer = 0) {
        auto go = GameObject::Create(name);
        go->SetLayer(layer);
        go->transform().SetPosition(at);
        return go->AddComponent<C>();
    }
};

void ExpectNear(vec3 a, vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// One ray with the hit expected from it. Points and normals are in world space, and distance is
// measured from the origin of the ray to the point where it enters the shape.
struct ShapeCase {
    const char* name;
    vec3 origin, direction;
    vec3 point, normal;
    float distance;
};

TEST_F(PhysicsCasts, ClosestHitOnEachShape) {
    // A sphere of radius 1 at (0,0,10), a box 2×2×2 at (10,0,10), a capsule of
    // radius 0.5 and height 3 along Y at (20,0,10).
    auto* sphere = Make<SphereCollider>("sphere", {0, 0, 10});
    sphere->SetRadius(1.0f);
    auto* box = Make<BoxCollider>("box", {10, 0, 10});
    box->SetSize({2, 2, 2});
    auto* capsule = Make<CapsuleCollider>("capsule", {20, 0, 10});
    capsule->SetRadius(0.5f);
    capsule->SetHeight(3.0f);

    // Distances come from the sizes above: the sphere front is 10 - 1 = 9, and the capsule cap is
    // at 3 / 2 = 1.5, since height includes the caps, so the ray from y = 10 travels 8.5. The "box
    // side" ray starts inside the sphere at (0, 0, 10) and still reports the box, because a shape
    // that holds the origin is not hit.
    const ShapeCase cases[] = {
        {"sphere front", {0, 0, 0}, {0, 0, 1}, {0, 0, 9}, {0, 0, -1}, 9},
        {"sphere from above", {0, 5, 10}, {0, -1, 0}, {0, 1, 10}, {0, 1, 0}, 4},
        {"box front", {10, 0, 0}, {0, 0, 1}, {10, 0, 9}, {0, 0, -1}, 9},
        {"box side", {0, 0.5f, 10}, {1, 0, 0}, {9, 0.5f, 10}, {-1, 0, 0}, 9},
        {"capsule cylinder", {20, 0, 0}, {0, 0, 1}, {20, 0, 9.5f}, {0, 0, -1}, 9.5f},
        {"capsule cap", {20, 10, 10}, {0, -1, 0}, {20, 1.5f, 10}, {0, 1, 0}, 8.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, &hit));
        ExpectNear(hit.point, c.point, 2e-3f);
        ExpectNear(hit.normal, c.normal, 1e-2f);
        EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
        ASSERT_NE(hit.collider.get(), nullptr);
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({10, 0, 0}, {0, 0, 1}, &hit));
    // The loop checks only that some collider was reported; this ties the hit to the exact
    // component and its transform.
    EXPECT_EQ(hit.collider.get(), box);
    EXPECT_EQ(hit.transform(), box->transform());
}

TEST_F(PhysicsCasts, MissesShortRaysWrongDirectionsAndContainedOrigins) {
    Make<SphereCollider>("sphere", {0, 0, 10})->SetRadius(1.0f);
    // The front of the sphere is at z = 9, so a limit of 8.5 falls short and 9.5 reaches it.
    // Passing nullptr asks only whether something was hit.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nullptr, 8.5f));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nullptr, 9.5f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}));
    // A zero direction, a negative length and a NaN component each count as a miss.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nullptr, -1.0f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {NAN, 0, 1}));
    // A ray that starts inside does not hit the shape that holds it.
    EXPECT_FALSE(Physics::Raycast({0, 0, 10}, {0, 0, 1}));
}

TEST_F(PhysicsCasts, LinecastStopsAtItsEndAndScalesDistance) {
    // The wall is 1 thick around z = 5, so its faces are at 4.5 and 5.5.
    Make<BoxCollider>("wall", {0, 0, 5})->SetSize({10, 10, 1});
    RaycastHit hit;
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 4}, &hit));
    ASSERT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 20}, &hit));
    // Distance is in world units, not a fraction of the line: 4.5, where a fraction of the 20 long
    // line would be 0.225.
    EXPECT_NEAR(hit.distance, 4.5f, 2e-3f);
    ExpectNear(hit.point, {0, 0, 4.5f});
    // From the far side the normal faces the other way.
    ASSERT_TRUE(Physics::Linecast({0, 0, 20}, {0, 0, 0}, &hit));
    ExpectNear(hit.normal, {0, 0, 1}, 1e-2f);
    // From z = 20 back to the far face at 5.5.
    EXPECT_NEAR(hit.distance, 14.5f, 2e-3f);
}

TEST_F(PhysicsCasts, AllHitsNearestFirst) {
    // Created farthest first: s0 at 30, s1 at 20, s2 at 10. Creation order is thus the reverse of
    // the expected result, and only sorting by distance puts s2 first.
    for (int i = 0; i < 3; ++i) Make<SphereCollider>("s" + std::to_string(i), {0, 0, 10.0f * float(3 - i)});
    auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_NEAR(hits[0].distance, 9.5f, 2e-3f);
    EXPECT_NEAR(hits[1].distance, 19.5f, 2e-3f);
    EXPECT_NEAR(hits[2].distance, 29.5f, 2e-3f);
    EXPECT_EQ(hits[0].collider->name(), "s2");
    // The line ends at 25, so it enters the spheres at 9.5 and 19.5 but not the one at 29.5.
    EXPECT_EQ(Physics::LinecastAll({0, 0, 0}, {0, 0, 25}).size(), 2u);
    // Room for two of the three hits: the return value is the number written, and the nearest ones
    // are kept.
    RaycastHit two[2];
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, two), 2);
    EXPECT_NEAR(two[1].distance, 19.5f, 2e-3f);
}

TEST_F(PhysicsCasts, LayerMasksChooseWhatIsHit) {
    Make<SphereCollider>("near", {0, 0, 5}, 8);
    Make<SphereCollider>("far", {0, 0, 10}, 9);
    Make<SphereCollider>("ignored", {0, 0, 2}, 2);  // "Ignore Raycast": out of the default mask
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.collider->name(), "near");
    // A mask has one bit per layer, so 1 << 9 looks at layer 9 alone and the ray passes through
    // the nearer sphere on layer 8.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, Physics::kInfinity, 1 << 9));
    EXPECT_EQ(hit.collider->name(), "far");
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, Physics::kInfinity, 1 << 10));
    // All layers include layer 2, so the sphere at z = 2, skipped by the default mask, is now the
    // closest.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, Physics::kInfinity, Physics::kAllLayers));
    EXPECT_EQ(hit.collider->name(), "ignored");
    // Every layer but 8.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, Physics::kInfinity, ~(1 << 8) & ~(1 << 2)));
    EXPECT_EQ(hit.collider->name(), "far");
    // The unknown name adds no bit and does not spoil the others: 4 + 32 = 36.
    EXPECT_EQ(engine::LayerMask::GetMask({"Ignore Raycast", "UI", "nothing"}), (1 << 2) | (1 << 5));
    EXPECT_EQ(engine::LayerMask::NameToLayer("Water"), 4);
}

TEST_F(PhysicsCasts, LayerChangeIsSeenByTheNextQuery) {
    auto* s = Make<SphereCollider>("s", {0, 0, 5}, 8);
    // A hit before the change shows that the later miss comes from the layer and not from the
    // placement.
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nullptr, 100, 1 << 8));
    s->gameObject()->SetLayer(9);
    engine::Engine::Step(0.02f);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nullptr, 100, 1 << 8));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nullptr, 100, 1 << 9));
}

TEST_F(PhysicsCasts, TriggersFollowTheQuerySetting) {
    auto* t = Make<SphereCollider>("trigger", {0, 0, 5});
    t->SetIsTrigger(true);
    using Q = engine::QueryTriggerInteraction;
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    // The mask -1 has each bit set, so only the trigger setting can cause the miss.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nullptr, 100, -1, Q::Ignore));
    // The global setting decides for queries that name no choice of their own; the explicit
    // Collide below overrides it.
    Physics::SetQueriesHitTriggers(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nullptr, 100, -1, Q::Collide));
}

TEST_F(PhysicsCasts, CollidersFollowTransformsScaleAndActivation) {
    auto* s = Make<SphereCollider>("s", {0, 0, 10});
    RaycastHit hit;
    s->transform()->SetPosition({0, 0, 20});
    // Placement is synced at the first query of a frame, or on request.
    Physics::SyncTransforms();
    // Default radius 0.5 at z = 20 gives 19.5; a stale position would give 9.5.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_NEAR(hit.distance, 19.5f, 2e-3f);
    s->transform()->SetLocalScale({4, 4, 4});  // radius 0.5 × 4
    engine::Engine::Step(0.02f);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    // The scaled radius is 2, so the front is at 20 - 2 = 18.
    EXPECT_NEAR(hit.distance, 18.0f, 2e-3f);
    s->SetCenter({0, 0, -1});  // local: × 4 in world
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    // The centre moves by -1 × 4 to z = 16, and the radius of 2 puts the front at 14. No step or
    // sync is needed after SetCenter.
    EXPECT_NEAR(hit.distance, 14.0f, 2e-3f);
    // Activation, enabling and immediate destruction must each show in the very next query, with
    // no step between.
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    s->gameObject()->SetActive(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    s->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    s->SetEnabled(true);
    // The pointer s is dead after this line, so the remaining checks go through Physics only.
    engine::DestroyImmediate(s->gameObject());
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(Physics::colliderCount(), 0);
}

TEST_F(PhysicsCasts, CopiesOfATemplateEnterTheWorld) {
    auto* original = Make<CapsuleCollider>("template", {0, 0, 10});
    original->SetRadius(1.0f);
    original->SetHeight(4.0f);
    original->SetIsTrigger(true);
    original->gameObject()->SetActive(false);
    // An inactive object's collider is not counted, so the template itself stays out of the
    // queries.
    EXPECT_EQ(Physics::colliderCount(), 0);
    auto copy = engine::Instantiate(original->gameObject());
    copy->SetActive(true);
    copy->transform().SetPosition({0, 0, 20});
    EXPECT_EQ(Physics::colliderCount(), 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    // The copied radius of 1 gives 20 - 1 = 19; a copy that fell back to the default 0.5 would
    // give 19.5.
    EXPECT_NEAR(hit.distance, 19.0f, 2e-3f);
    EXPECT_TRUE(hit.collider->isTrigger());
}

TEST_F(PhysicsCasts, HitRecordOutlivesItsCollider) {
    auto* s = Make<SphereCollider>("s", {0, 0, 10});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
    engine::Destroy(s->gameObject());
    engine::Engine::Step(0.02f);
    // The record keeps a handle that turns null when the collider goes, unlike the raw pointer s,
    // which must not be touched after the step.
    EXPECT_EQ(hit.collider.get(), nullptr);
    EXPECT_EQ(hit.transform(), nullptr);
}

TEST_F(PhysicsCasts, ClosestPointAndOverlap) {
    auto* box = Make<BoxCollider>("box", {0, 0, 0});
    // The default box reaches 0.5 each way, so x is clamped from 5 to 0.5 while y and z are kept.
    // A point inside, as below, comes back unchanged.
    ExpectNear(box->ClosestPoint({5, 0.2f, 0}), {0.5f, 0.2f, 0});
    ExpectNear(box->ClosestPoint({0.1f, 0.1f, 0.1f}), {0.1f, 0.1f, 0.1f});
    Make<SphereCollider>("far", {10, 0, 0});
    // The query sphere reaches from x = 1 down to 0.4, just past the face of the box at 0.5.
    auto near = Physics::OverlapSphere({1, 0, 0}, 0.6f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0], box);
    EXPECT_TRUE(Physics::OverlapSphere({1, 0, 0}, 0.6f, 1 << 3).empty());
}

TEST_F(PhysicsCasts, LayerMatrixIsSymmetricAndChecked) {
    Physics::IgnoreLayerCollision(8, 9);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    Physics::IgnoreLayerCollision(9, 8, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
    Physics::IgnoreLayerCollision(8, 40);  // logged, nothing changes
    // Layer numbers end at 31, so clamping 40 to the last layer instead of rejecting it would show
    // here.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 31));
}

}  // namespace
