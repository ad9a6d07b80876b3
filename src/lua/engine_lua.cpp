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

// Gives prefabs the same three-argument Instantiate that game objects have. With
// worldPositionStays the copy keeps the place it would have without a parent. For example, a copy
// standing at (1, 0, 0) put under an unrotated, unscaled parent at (10, 0, 0) stays at (1, 0, 0)
// in the world, and its local position becomes (-9, 0, 0).
std::shared_ptr<GameObject> InstantiatePrefab(const engine::Prefab& prefab, Transform* parent, bool worldPositionStays) {
    if (!worldPositionStays) return prefab.Instantiate(parent);
    // Two steps are needed: without a parent the copy's own placement is its world placement, and
    // SetParent can then keep it. Handing the parent over at once would place the copy under the
    // parent before there was a world position to keep.
    auto copy = prefab.Instantiate(nullptr);
    // Either pointer may be null. With no parent the copy stays at the root; with no copy there is
    // nothing to attach and the null is returned as it is.
    if (copy && parent) copy->transform().SetParent(parent, true);
    return copy;
}

// Overloads under one name are told apart by the number and types of their arguments. Instantiate
// accepts a live GameObject or a Prefab as the original, each in three lengths. The original is
// taken by reference and has to exist, while the parent is a pointer and may be null.
void BindObject() {
    lua::Class<engine::Object>("Object")
        .Static("Destroy", [](engine::Object* o) { engine::Destroy(o); })
        .Static("Destroy", [](engine::Object* o, float delay) { engine::Destroy(o, delay); })
        .Static("DestroyImmediate", [](engine::Object* o) { engine::DestroyImmediate(o); })
        .Static("DontDestroyOnLoad", [](GameObject* go) { engine::DontDestroyOnLoad(go); })
        .Static("DontDestroyOnLoad", [](Component* c) { engine::DontDestroyOnLoad(c); })
        .Static("Instantiate", [](const GameObject& original) { return engine::Instantiate(&original); })
        .Static("Instantiate", [](const GameObject& original, Transform* parent) {
            return engine::Instantiate(&original, parent);
        })
        .Static("Instantiate", [](const GameObject& original, Transform* parent, bool worldPositionStays) {
            // For a game object the engine handles worldPositionStays itself; for a prefab
            // InstantiatePrefab does.
            return engine::Instantiate(&original, parent, worldPositionStays);
        })
        .Static("Instantiate", [](const engine::Prefab& prefab) { return prefab.Instantiate(); })
        .Static("Instantiate", [](const engine::Prefab& prefab, Transform* parent) { return prefab.Instantiate(parent); })
        .Static("Instantiate", &InstantiatePrefab);
}

void BindGameObject() {
    // Objects come from factories because GameObject::Create makes them, not a plain constructor.
    // A component type may be given as a string or as its class table:
    // go:GetComponent("Rigidbody") and go:GetComponent(Rigidbody) both look up the name
    // "Rigidbody". A component's Lua class name must therefore equal its registered type name, or
    // the table form looks for another type. activeSelf is read-only and changes through
    // SetActive. FindWithTag and FindGameObjectWithTag are two names for one lookup.
    lua::Class<GameObject>("GameObject")
        .Base<engine::Object>()
        .Factory([] { return GameObject::Create(); })
        .Factory([](std::string name) { return GameObject::Create(std::move(name)); })
        .Static("Find", [](std::string_view path) { return GameObject::Find(path); })
        .Static("FindWithTag", [](std::string_view tag) { return GameObject::FindWithTag(tag); })
        .Static("FindGameObjectWithTag", [](std::string_view tag) { return GameObject::FindWithTag(tag); })
        .Property("name", &GameObject::name, [](GameObject& go, std::string name) { go.SetName(std::move(name)); })
        .Property("activeSelf", &GameObject::activeSelf)
        .Property("activeInHierarchy", &GameObject::activeInHierarchy)
        .Property("transform", &GameObject::transform)
        .Property("layer", &GameObject::layer, &GameObject::SetLayer)
        .Property("tag", &GameObject::tag, &GameObject::SetTag)
        .Method("SetActive", &GameObject::SetActive)
        .Method("CompareTag", &GameObject::CompareTag)
        .Method("AddComponent", [](GameObject& go, const std::string& type) { return go.AddComponent(type); })
        .Method("AddComponent", [](GameObject& go, lua::TypeRef type) { return go.AddComponent(TypeName(type)); })
        .Method("GetComponent", [](const GameObject& go, const std::string& type) { return go.GetComponent(type); })
        .Method("GetComponent", [](const GameObject& go, lua::TypeRef type) { return go.GetComponent(TypeName(type)); })
        .Method("SendMessage", [](GameObject& go, const std::string& method) { return go.SendMessage(method); })
        .Method("SendMessage", [](GameObject& go, const std::string& method, const std::string& arg) {
            // The message argument travels as a string, so a receiver that wants a number has to
            // convert it.
            return go.SendMessage(method, arg);
        });
}

void BindComponent() {
    lua::Class<Component>("Component")
        .Base<engine::Object>()
        .Property("gameObject", &Component::gameObject)
        .Property("transform", &Component::transform)
        .Property("name", &Component::name)
        .Property("enabled", &Component::enabled, &Component::SetEnabled)
        .Property("isActiveAndEnabled", &Component::isActiveAndEnabled)
        .Method("GetComponent", [](const Component& c, const std::string& type) {
            // A component can be without a game object, in which case the lookup gives null
            // instead of following a null pointer. The type is given by name here; the class table
            // form is bound on GameObject.
            return c.gameObject() ? c.gameObject()->GetComponent(type) : nullptr;
        });
}

void BindTransform() {
    using V = glm::vec3;
    // Assigning parent and calling SetParent with one argument do the same: both pass true and
    // keep the world placement. Only the full SetParent can ask for the local values to be kept
    // instead. Translate and Rotate accept a vector, three numbers or the engine's full argument
    // list; the short forms leave the last argument to the engine's default. LookAt with a
    // Transform reads the target's position once, so it does not follow a target that moves later.
    // Child and sibling indices pass through unshifted.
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
        .Method("SetParent", [](Transform& t, Transform* p) { t.SetParent(p, true); })
        .Method("SetParent", &Transform::SetParent)
        .Method("Find", [](const Transform& t, std::string_view path) { return t.Find(path); })
        .Method("GetChild", &Transform::GetChild)
        .Method("IsChildOf", &Transform::IsChildOf)
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .Method("GetPath", &Transform::GetPath)
        .Method("Translate", [](Transform& t, const V& d) { t.Translate(d); })
        .Method("Translate", &Transform::Translate)
        .Method("Translate", [](Transform& t, float x, float y, float z) { t.Translate({x, y, z}); })
        .Method("Rotate", [](Transform& t, const V& e) { t.Rotate(e); })
        .Method("Rotate", &Transform::Rotate)
        .Method("Rotate", [](Transform& t, float x, float y, float z) { t.Rotate({x, y, z}); })
        .Method("LookAt", [](Transform& t, const V& point) { t.LookAt(point); })
        .Method("LookAt", &Transform::LookAt)
        .Method("LookAt", [](Transform& t, const Transform& target) { t.LookAt(target.position()); })
        .Method("TransformPoint", &Transform::TransformPoint)
        .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
        .Method("TransformDirection", &Transform::TransformDirection)
        .Method("InverseTransformDirection", &Transform::InverseTransformDirection)
        .Method("TransformVector", &Transform::TransformVector);
    lua::Enum<engine::Space>("Space", {{"World", engine::Space::World}, {"Self", engine::Space::Self}});
}

}  // namespace

// The order puts each base before the classes built on it: Object, then GameObject and Component,
// then Transform, which names Component as its base.
SALVO_LUA_MODULE(engine_objects) {
    BindObject();
    BindGameObject();
    BindComponent();
    BindTransform();
}
