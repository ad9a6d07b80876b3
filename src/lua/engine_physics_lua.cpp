// Physics as scripts see it: Physics casts and settings, RaycastHit, LayerMask,
// the colliders and Rigidbody. Out parameters come back as extra results:
//   local ok, hit = Physics.Raycast(origin, direction, maxDistance, layerMask)
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <lua.hpp>

#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "lua/lua_class.h"

namespace {

using engine::Physics;
using engine::RaycastHit;
using V = glm::vec3;
using Q = engine::QueryTriggerInteraction;

// Turns the engine's raycast, which fills a hit through a pointer, into a flag and an optional
// hit. Each Physics.Raycast overload below ends here; the shorter ones fill in the distance, mask
// and trigger mode the script left out.
std::tuple<bool, std::optional<RaycastHit>> Cast(const V& origin, const V& dir, float dist, int32_t mask, Q q) {
    RaycastHit hit;
    // On a miss the hit is left out of the results, so the script gets false and an empty second
    // value instead of a default-made RaycastHit that could be mistaken for a real one.
    if (!Physics::Raycast(origin, dir, &hit, dist, mask, q)) return {false, std::nullopt};
    return {true, hit};
}
// The same shape as Cast for the Linecast overloads. The two end points already bound the query,
// so there is no distance to pass or to default.
std::tuple<bool, std::optional<RaycastHit>> Line(const V& start, const V& end, int32_t mask, Q q) {
    RaycastHit hit;
    if (!Physics::Linecast(start, end, &hit, mask, q)) return {false, std::nullopt};
    return {true, hit};
}

// A function pointer does not carry C++ default arguments, so each shorter call form has to be
// registered as an overload of its own under the same name. Changing a default for scripts means
// changing it in those short forms.
void BindPhysics() {
    // These stand in for arguments a script leaves out. They are compile-time constants, so the
    // lambdas can still use them long after this function has returned.
    constexpr float kInf = Physics::kInfinity;
    constexpr int32_t kDef = Physics::kDefaultRaycastLayers;
    // The strings are the names scripts use. An enumerator added to the engine has no name in
    // scripts until it is listed here.
    lua::Enum<Q>("QueryTriggerInteraction", {{"UseGlobal", Q::UseGlobal}, {"Ignore", Q::Ignore}, {"Collide", Q::Collide}});
    // The collider member is a wrapper, so a lambda hands out the pointer inside it. Collider,
    // transform and rigidbody have no setter and are read-only to scripts.
    lua::Class<RaycastHit>("RaycastHit")
        .Constructor<>()
        .Field("point", &RaycastHit::point)
        .Field("normal", &RaycastHit::normal)
        .Field("distance", &RaycastHit::distance)
        .Property("collider", [](const RaycastHit& h) { return h.collider.get(); })
        .Property("transform", &RaycastHit::transform)
        .Property("rigidbody", &RaycastHit::rigidbody);
    // Overloads of one name differ in how many arguments they take: Raycast has forms for 2, 3, 4
    // and 5, Linecast for 2, 3 and 4. Keep that so when adding one, or two forms could fit the
    // same call. IgnoreLayerCollision with two layers passes true, so leaving out the flag turns
    // collisions off for the pair. The last string of an entry names its parameters for the
    // written API reference and has to follow the C++ order.
    lua::Class<Physics>("Physics")
        .Static(
            "Raycast", [=](const V& o, const V& d) { return Cast(o, d, kInf, kDef, Q::UseGlobal); },
            "origin, direction")
        .Static(
            "Raycast", [=](const V& o, const V& d, float dist) { return Cast(o, d, dist, kDef, Q::UseGlobal); },
            "origin, direction, maxDistance")
        .Static(
            "Raycast",
            [](const V& o, const V& d, float dist, int32_t mask) { return Cast(o, d, dist, mask, Q::UseGlobal); },
            "origin, direction, maxDistance, layerMask")
        .Static("Raycast", &Cast, "origin, direction, maxDistance, layerMask, queryTriggerInteraction")
        .Static(
            "Linecast", [=](const V& s, const V& e) { return Line(s, e, kDef, Q::UseGlobal); }, "from, to")
        .Static(
            "Linecast", [](const V& s, const V& e, int32_t mask) { return Line(s, e, mask, Q::UseGlobal); },
            "from, to, layerMask")
        .Static("Linecast", &Line, "from, to, layerMask, queryTriggerInteraction")
        .Static(
            "RaycastAll", [=](const V& o, const V& d) { return Physics::RaycastAll(o, d, kInf, kDef); },
            "origin, direction")
        .Static(
            "RaycastAll", [=](const V& o, const V& d, float dist) { return Physics::RaycastAll(o, d, dist, kDef); },
            "origin, direction, maxDistance")
        .Static(
            "RaycastAll",
            [](const V& o, const V& d, float dist, int32_t mask) { return Physics::RaycastAll(o, d, dist, mask); },
            "origin, direction, maxDistance, layerMask")
        .Static(
            "RaycastAll",
            [](const V& o, const V& d, float dist, int32_t mask, Q q) {
                // The query forms ending in All, and OverlapSphere, pass the engine's result on as
                // it is, with no success flag in front of it.
                return Physics::RaycastAll(o, d, dist, mask, q);
            },
            "origin, direction, maxDistance, layerMask, queryTriggerInteraction")
        .Static(
            "LinecastAll", [=](const V& s, const V& e) { return Physics::LinecastAll(s, e, kDef); }, "from, to")
        .Static(
            "LinecastAll", [](const V& s, const V& e, int32_t mask) { return Physics::LinecastAll(s, e, mask); },
            "from, to, layerMask")
        .Static(
            "OverlapSphere", [](const V& c, float r) { return Physics::OverlapSphere(c, r); }, "center, radius")
        .Static(
            "OverlapSphere", [](const V& c, float r, int32_t mask) { return Physics::OverlapSphere(c, r, mask); },
            "center, radius, layerMask")
        .Static(
            "IgnoreLayerCollision", [](int32_t a, int32_t b) { Physics::IgnoreLayerCollision(a, b, true); },
            "layer1, layer2")
        .Static("IgnoreLayerCollision", &Physics::IgnoreLayerCollision, "layer1, layer2, ignore")
        .Static("GetIgnoreLayerCollision", &Physics::GetIgnoreLayerCollision, "layer1, layer2")
        .Static("SyncTransforms", &Physics::SyncTransforms)
        .StaticProperty("gravity", &Physics::gravity, &Physics::SetGravity)
        .StaticProperty("queriesHitTriggers", &Physics::queriesHitTriggers, &Physics::SetQueriesHitTriggers)
        .StaticProperty("autoSyncTransforms", &Physics::autoSyncTransforms, &Physics::SetAutoSyncTransforms)
        .StaticProperty("DefaultRaycastLayers", [] { return Physics::kDefaultRaycastLayers; })
        .StaticProperty("AllLayers", [] { return Physics::kAllLayers; })
        .StaticProperty("IgnoreRaycastLayer", [] { return Physics::kIgnoreRaycastLayer; });
    // GetMask is registered raw because it takes any number of arguments: it reads the Lua stack
    // itself, and no signature is taken from its C++ type.
    lua::Class<engine::LayerMask>("LayerMask")
        .Static(
            "NameToLayer", [](const std::string& name) { return engine::LayerMask::NameToLayer(name); }, "name")
        .Static("LayerToName", &engine::LayerMask::LayerToName, "layer")
        .RawStatic("GetMask", [](lua_State* L) -> int {
            // Any number of layer names.
            uint32_t mask = 0;
            // Lua stack positions start at 1 and the argument count is read once. With no
            // arguments the loop is skipped and the mask is 0.
            for (int i = 1, n = lua_gettop(L); i <= n; ++i) {
                size_t len = 0;
                // Raises a Lua error, and so leaves this function, when an argument is neither a
                // string nor a number.
                const char* s = luaL_checklstring(L, i, &len);
                // A name with a negative layer adds no bit and raises no error; the test also
                // keeps the shift count from being negative. Layers 8 and 10 give 256 + 1024 =
                // 1280.
                if (int32_t layer = engine::LayerMask::NameToLayer(std::string_view(s, len)); layer >= 0)
                    mask |= 1u << layer;
            }
            // The queries take their mask as int32_t, so the bits are made signed before they are
            // widened. With only bit 31 set the script gets -2147483648, which fits back into
            // int32_t, where 2147483648 would not.
            lua_pushinteger(L, lua_Integer(int32_t(mask)));
            return 1;
        });
}

// Collider carries the shared members and the three shapes name it as their base, adding only
// their own dimensions. A member meant for every shape belongs on Collider.
void BindColliders() {
    using engine::BoxCollider;
    using engine::CapsuleCollider;
    using engine::Collider;
    using engine::SphereCollider;
    lua::Class<Collider>("Collider")
        .Base<engine::Component>()
        .Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger)
        .Property("center", &Collider::center, &Collider::SetCenter)
        .Property("attachedRigidbody", &Collider::attachedRigidbody)
        .Method("ClosestPoint", &Collider::ClosestPoint, "point")
        .Method(
            "Raycast",
            [](const Collider& c, const V& o, const V& d, float dist) {
                // Tests this one collider, so there is no layer mask or trigger mode, and the
                // distance has to be given.
                RaycastHit hit;
                // The tuple type is spelled out in both returns because the lambda declares no
                // return type: the compiler must deduce the same type from each, and it cannot
                // deduce one from a braced list.
                if (!c.Raycast(o, d, &hit, dist))
                    return std::tuple<bool, std::optional<RaycastHit>>(false, std::nullopt);
                return std::tuple<bool, std::optional<RaycastHit>>(true, hit);
            },
            "origin, direction, maxDistance");
    lua::Class<SphereCollider>("SphereCollider")
        .Base<Collider>()
        .Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
    lua::Class<BoxCollider>("BoxCollider").Base<Collider>().Property("size", &BoxCollider::size, &BoxCollider::SetSize);
    // The direction crosses to scripts as a plain integer, converted from the engine's enumeration
    // on reading and back to it on writing.
    lua::Class<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius)
        .Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight)
        .Property("direction", [](const CapsuleCollider& c) { return int32_t(c.direction()); },
                  [](CapsuleCollider& c, int32_t d) {
                      // The range is tested before the cast, so only 0, 1 and 2 become a
                      // Direction. Assigning 3 keeps the old axis and raises no error.
                      if (d >= 0 && d <= 2) c.SetDirection(CapsuleCollider::Direction(d));
                  });
}

// The short forms of AddForce, AddForceAtPosition and AddTorque leave the mode to the engine's own
// default, unlike the short Raycast forms, which spell their defaults out here.
void BindRigidbody() {
    using engine::ForceMode;
    using engine::Rigidbody;
    lua::Enum<ForceMode>("ForceMode", {{"Force", ForceMode::Force},
                                       {"Impulse", ForceMode::Impulse},
                                       {"VelocityChange", ForceMode::VelocityChange},
                                       {"Acceleration", ForceMode::Acceleration}});
    // Assignments go through the setters, so body.velocity = v runs SetVelocity and does not write
    // a member directly.
    lua::Class<Rigidbody>("Rigidbody")
        .Base<engine::Component>()
        .Property("mass", &Rigidbody::mass, &Rigidbody::SetMass)
        .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity)
        .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic)
        .Property("drag", &Rigidbody::drag, &Rigidbody::SetDrag)
        .Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag)
        .Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity)
        .Property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::SetAngularVelocity)
        .Method(
            "AddForce", [](Rigidbody& r, const V& f) { r.AddForce(f); }, "force")
        .Method("AddForce", &Rigidbody::AddForce, "force, mode")
        .Method(
            "AddForceAtPosition", [](Rigidbody& r, const V& f, const V& p) { r.AddForceAtPosition(f, p); },
            "force, position")
        .Method("AddForceAtPosition", &Rigidbody::AddForceAtPosition, "force, position, mode")
        .Method(
            "AddTorque", [](Rigidbody& r, const V& t) { r.AddTorque(t); }, "torque")
        .Method("AddTorque", &Rigidbody::AddTorque, "torque, mode")
        .Method("MovePosition", &Rigidbody::MovePosition, "position")
        .Method("IsSleeping", &Rigidbody::IsSleeping)
        .Method("WakeUp", &Rigidbody::WakeUp);
}

}  // namespace

// A new group of bindings reaches scripts only once it is called from here.
SALVO_LUA_MODULE(engine_physics) {
    BindPhysics();
    BindColliders();
    BindRigidbody();
}
