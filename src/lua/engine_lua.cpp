// The scene graph as scripts see it: GameObject, Component, Transform and the
// Object statics (Destroy, DontDestroyOnLoad, Instantiate). Scene objects reach
// scripts as watched handles: once destroyed they read as null.
//
// Scripts have no quaternions: rotations travel as Euler angles in degrees
// (transform.rotation == transform.eulerAngles).
#include <memory>
#include <string>

#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/transform.h"
#include "lua/lua_class.h"

namespace {

using engine::Component;
using engine::GameObject;
using engine::Transform;

// A class table stands for the component type registered under its name.
std::string TypeName(const lua::TypeRef& type) { return type.cls ? type.cls->name : std::string(); }

// The three-argument Instantiate for prefabs. The flag decides whether the copy is made directly
// under the parent or made at the root and attached afterwards.
std::shared_ptr<GameObject> InstantiatePrefab(const engine::Prefab& prefab, Transform* parent, bool worldPositionStays) {
    if (!worldPositionStays) return prefab.Instantiate(parent);
    // The copy starts without a parent so that it has its own world placement to keep. A copy
    // standing at x = 2, attached to an unrotated, unscaled parent at x = 10, stays at world x = 2
    // and so gets local x = -8.
    auto copy = prefab.Instantiate(nullptr);
    // Either pointer may be null: without a parent the copy stays at the root, and a null copy is
    // returned as it is.
    if (copy && parent) copy->transform().SetParent(parent, true);
    return copy;
}

// Binds the Object statics. Several share one script name and are told apart by argument count and
// type, so each overload must differ from its siblings in one of the two.
void BindObject() {
    // Destroy and DontDestroyOnLoad take pointers, while Instantiate takes its original by
    // reference and so needs a real object. A GameObject original goes to engine::Instantiate, a
    // Prefab to its own Instantiate method. The lambdas without a delay, parent or flag leave
    // those values to the C++ defaults.
    lua::Class<engine::Object>("Object")
        .Static(
            "Destroy", [](engine::Object* o) { engine::Destroy(o); }, "obj")
        .Static(
            "Destroy", [](engine::Object* o, float delay) { engine::Destroy(o, delay); }, "obj, delay")
        .Static(
            "DestroyImmediate", [](engine::Object* o) { engine::DestroyImmediate(o); }, "obj")
        .Static(
            "DontDestroyOnLoad", [](GameObject* go) { engine::DontDestroyOnLoad(go); }, "target")
        .Static(
            "DontDestroyOnLoad", [](Component* c) { engine::DontDestroyOnLoad(c); }, "c")
        .Static(
            "Instantiate", [](const GameObject& original) { return engine::Instantiate(&original); }, "original")
        .Static(
            "Instantiate",
            [](const GameObject& original, Transform* parent) { return engine::Instantiate(&original, parent); },
            "original, parent")
        .Static(
            "Instantiate",
            [](const GameObject& original, Transform* parent, bool worldPositionStays) {
                // The engine call wants a pointer, hence the address of the reference; the flag is
                // passed through unchanged, unlike the prefab form, which handles it in
                // InstantiatePrefab.
                return engine::Instantiate(&original, parent, worldPositionStays);
            },
            "original, parent, worldPositionStays")
        .Static(
            "Instantiate", [](const engine::Prefab& prefab) { return prefab.Instantiate(); }, "prefab")
        .Static(
            "Instantiate", [](const engine::Prefab& prefab, Transform* parent) { return prefab.Instantiate(parent); },
            "prefab, parent")
        .Static("Instantiate", &InstantiatePrefab, "prefab, parent, worldPositionStays");
}

// Binds creation, lookup, state and component access for scene objects.
void BindGameObject() {
    // AddComponent and GetComponent accept a type name or a class table; TypeName turns the table
    // into the name it was registered under, or an empty string if it has no class. Both tag
    // lookups call FindWithTag, so they give the same object. activeSelf has no setter: scripts
    // switch an object through SetActive.
    lua::Class<GameObject>("GameObject")
        .Base<engine::Object>()
        .Factory([] { return GameObject::Create(); })
        .Factory([](std::string name) { return GameObject::Create(std::move(name)); }, "name")
        .Static(
            "Find", [](std::string_view path) { return GameObject::Find(path); }, "path")
        .Static(
            "FindWithTag", [](std::string_view tag) { return GameObject::FindWithTag(tag); }, "tag")
        .Static(
            "FindGameObjectWithTag", [](std::string_view tag) { return GameObject::FindWithTag(tag); }, "tag")
        .Property("name", &GameObject::name, [](GameObject& go, std::string name) { go.SetName(std::move(name)); })
        .Property("activeSelf", &GameObject::activeSelf)
        .Property("activeInHierarchy", &GameObject::activeInHierarchy)
        .Property("transform", &GameObject::transform)
        .Property("layer", &GameObject::layer, &GameObject::SetLayer)
        .Property("tag", &GameObject::tag, &GameObject::SetTag)
        .Method("SetActive", &GameObject::SetActive, "active")
        .Method("CompareTag", &GameObject::CompareTag, "tag")
        .Method(
            "AddComponent", [](GameObject& go, const std::string& type) { return go.AddComponent(type); }, "type")
        .Method(
            "AddComponent", [](GameObject& go, lua::TypeRef type) { return go.AddComponent(TypeName(type)); }, "type")
        .Method(
            "GetComponent", [](const GameObject& go, const std::string& type) { return go.GetComponent(type); }, "type")
        .Method(
            "GetComponent", [](const GameObject& go, lua::TypeRef type) { return go.GetComponent(TypeName(type)); },
            "type")
        .Method(
            "SendMessage", [](GameObject& go, const std::string& method) { return go.SendMessage(method); }, "method")
        .Method(
            "SendMessage",
            [](GameObject& go, const std::string& method, const std::string& arg) {
                // The value reaches the receiver as a string, the only argument type this overload
                // takes. The result of SendMessage goes back to the script.
                return go.SendMessage(method, arg);
            },
            "method, value");
}

// Binds what components share; Transform below names Component as its base.
void BindComponent() {
    // Only enabled can be written. The name, owner and transform are read through the component,
    // and isActiveAndEnabled is a computed answer without a setter.
    lua::Class<Component>("Component")
        .Base<engine::Object>()
        .Property("gameObject", &Component::gameObject)
        .Property("transform", &Component::transform)
        .Property("name", &Component::name)
        .Property("enabled", &Component::enabled, &Component::SetEnabled)
        .Property("isActiveAndEnabled", &Component::isActiveAndEnabled)
        .Method(
            "GetComponent",
            [](const Component& c, const std::string& type) {
                // A component may have no GameObject, and calling through it would then
                // dereference null. The script gets null instead, the same answer type as a lookup
                // on the owner.
                return c.gameObject() ? c.gameObject()->GetComponent(type) : nullptr;
            },
            "type");
}

// Binds placement, hierarchy and space conversion.
void BindTransform() {
    using V = glm::vec3;
    // Assigning parent and calling SetParent with one argument both pass true, so the object keeps
    // its world placement; a script that wants the local values kept must use the two-argument
    // form with false. lossyScale and the direction vectors have getters only. Translate, Rotate
    // and LookAt accept vectors or other forms, each ending in the same Transform method, and
    // LookAt on a target uses its position at the time of the call, so it does not follow later
    // movement.
    lua::Class<Transform>("Transform")
        .Base<Component>()
        .Property("position", &Transform::position, &Transform::SetPosition)
        .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
        .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("rotation", &Transform::eulerAngles, &Transform::SetEulerAngles)
        .Property("localRotation", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
        .Property("lossyScale", &Transform::lossyScale)
        .Property("forward", &Transform::forward)
        .Property("right", &Transform::right)
        .Property("up", &Transform::up)
        .Property("parent", &Transform::parent, [](Transform& t, Transform* p) { t.SetParent(p, true); })
        .Property("root", &Transform::root)
        .Property("childCount", &Transform::childCount)
        .Method(
            "SetParent", [](Transform& t, Transform* p) { t.SetParent(p, true); }, "parent")
        .Method("SetParent", &Transform::SetParent, "parent, worldPositionStays")
        .Method(
            "Find", [](const Transform& t, std::string_view path) { return t.Find(path); }, "path")
        .Method("GetChild", &Transform::GetChild, "index")
        .Method("IsChildOf", &Transform::IsChildOf, "ancestor")
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex, "index")
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .Method("GetPath", &Transform::GetPath)
        .Method(
            "Translate", [](Transform& t, const V& d) { t.Translate(d); }, "translation")
        .Method("Translate", &Transform::Translate, "delta, relativeTo")
        .Method(
            "Translate",
            [](Transform& t, float x, float y, float z) {
                // Packs the loose numbers into a vector and leaves relativeTo at its C++ default,
                // as the one-vector form does.
                t.Translate({x, y, z});
            },
            "x, y, z")
        .Method(
            "Rotate", [](Transform& t, const V& e) { t.Rotate(e); }, "eulers")
        .Method("Rotate", &Transform::Rotate, "eulerDegrees, relativeTo")
        .Method(
            "Rotate",
            [](Transform& t, float x, float y, float z) {
                // The three numbers are Euler angles in degrees, so Rotate(0, 90, 0) is a quarter
                // turn about y.
                t.Rotate({x, y, z});
            },
            "x, y, z")
        .Method(
            "LookAt", [](Transform& t, const V& point) { t.LookAt(point); }, "point")
        .Method("LookAt", &Transform::LookAt, "worldPoint, worldUp")
        .Method(
            "LookAt", [](Transform& t, const Transform& target) { t.LookAt(target.position()); }, "target")
        .Method("TransformPoint", &Transform::TransformPoint, "position")
        .Method("InverseTransformPoint", &Transform::InverseTransformPoint, "position")
        .Method("TransformDirection", &Transform::TransformDirection, "direction")
        .Method("InverseTransformDirection", &Transform::InverseTransformDirection, "direction")
        .Method("TransformVector", &Transform::TransformVector, "vector");
    // Names the values for the relativeTo argument of Translate and Rotate.
    lua::Enum<engine::Space>("Space", {{"World", engine::Space::World}, {"Self", engine::Space::Self}});
}

}  // namespace

// Registers the base types before those built on them: Object, then GameObject and Component, then
// Transform. Keep that order when adding a class.
SALVO_LUA_MODULE(engine_objects) {
    BindObject();
    BindGameObject();
    BindComponent();
    BindTransform();
}
