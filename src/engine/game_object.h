#pragma once
// A node of the scene graph: a name, an active flag, a Transform (always its
// first component), further components, and children owned through the
// hierarchy. Root objects belong to a Scene.
//
// Create objects with GameObject::Create; the scene (or parent) owns them. They
// are destroyed with engine::Destroy (at the end of the frame) or
// engine::DestroyImmediate; from then IsDestroyed() is true and a Ref reads null.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/sibling_list.h"

namespace engine {

class Scene;
class Transform;

enum class HideFlags : int32_t {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};
inline HideFlags operator|(HideFlags a, HideFlags b) { return HideFlags(int32_t(a) | int32_t(b)); }
inline HideFlags operator&(HideFlags a, HideFlags b) { return HideFlags(int32_t(a) & int32_t(b)); }
inline bool HasFlag(HideFlags flags, HideFlags f) { return (int32_t(flags) & int32_t(f)) == int32_t(f); }

class GameObject final : public Object {
public:
    // A new active root object in the active scene.
    static std::shared_ptr<GameObject> Create(std::string name = "New Game Object");
    // A new object under `parent` (local placement kept), or a root when parent is null.
    static std::shared_ptr<GameObject> Create(std::string name, Transform* parent);

    // By hierarchy path from a root ("UI/Canvas/booting", a leading '/' is allowed)
    // or, without '/', the first object of that name anywhere. Searches every
    // loaded scene, then the persistent one; inactive objects are found too.
    static GameObject* Find(std::string_view pathOrName);
    // The first object with that tag, or null.
    static GameObject* FindWithTag(std::string_view tag);

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    std::shared_ptr<GameObject> shared() { return std::static_pointer_cast<GameObject>(shared_from_this()); }

    Transform& transform() const { return *transform_; }
    // Root objects: the scene holding them; children: their root's scene. Null
    // while the object is being built or once it was released.
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    int32_t layer() const { return layer_; }
    void SetLayer(int32_t layer) { layer_ = layer; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    HideFlags hideFlags() const { return hideFlags_; }
    void SetHideFlags(HideFlags flags) { hideFlags_ = flags; }
    const std::string& name() const { return GetName(); }

    // Constructs T with `args`; it receives Awake/OnEnable at once when the
    // object is active. Returns null for a destroyed object.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
        return static_cast<T*>(AddComponent(std::make_shared<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponent(std::shared_ptr<Component> component);
    // By registered type name (ComponentRegistry); null with one error line when unknown.
    Component* AddComponent(const std::string& typeName);
    // The first component of the registered type (or derived from it), or null.
    Component* GetComponent(const std::string& typeName) const;

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth-first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* go = this; go; go = go->parent_)
            if (auto* t = go->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Delivers the message to every component of this object; true when one handled it.
    bool SendMessage(const std::string& method, const std::string& arg = {});

private:
    friend class Transform;
    friend struct detail::Runtime;
    friend struct detail::Lifecycle;
    friend class detail::TreeBuilder;
    friend class SiblingList;
    explicit GameObject(std::string name);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
        for (auto& child : children_) child->CollectInChildren(out, includeInactive);
    }

    Transform* transform_ = nullptr;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::shared_ptr<Component>> components_;
    SiblingList children_;
    int32_t slot_ = -1;  // among the parent's children or the scene's roots
    std::string tag_ = "Untagged";
    int32_t layer_ = 0;
    HideFlags hideFlags_ = HideFlags::None;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    bool destroying_ = false;
};

// Destroys at the end of the current frame (or after `delay` seconds of scaled
// time). A GameObject takes its children and components with it. Destroying a
// Transform is refused (one error line). Null and destroyed objects are ignored.
void Destroy(Object* obj, float delay = 0.0f);
// Destroys now: OnDisable / OnDestroy run inside the call. Memory stays valid
// until the end of the frame, so a component may destroy itself.
void DestroyImmediate(Object* obj);
template <class T>
void Destroy(const std::shared_ptr<T>& obj, float delay = 0.0f) {
    Destroy(static_cast<Object*>(obj.get()), delay);
}
template <class T>
void DestroyImmediate(const std::shared_ptr<T>& obj) {
    DestroyImmediate(static_cast<Object*>(obj.get()));
}
// Moves the object's root into the persistent scene, which single scene loads keep.
void DontDestroyOnLoad(GameObject* go);
inline void DontDestroyOnLoad(Component* c) {
    if (c) DontDestroyOnLoad(c->gameObject());
}

// A copy of `original` with its children and the components that can be copied
// (Component::Clone, or registered types through their copy constructor);
// references inside the tree are remapped through Component::RemapReferences.
// Under `parent` the copy keeps the original's local placement (or its world
// placement with worldPositionStays); without a parent it becomes a root of the
// active scene at the original's world placement. Awake/OnEnable run inside the
// call when the copy is active. Null for a null or destroyed original.
std::shared_ptr<GameObject> Instantiate(const GameObject* original, Transform* parent = nullptr,
                                        bool worldPositionStays = false);

// Native messages: finds the object by name (GameObject::Find) and delivers the
// message to its components. False, with one error line, when no object has
// that name; false when no component handled it.
bool SendMessage(std::string_view objectName, const std::string& method, const std::string& arg = {});

// --- Component's template members ------------------------------------------------
template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return gameObject_ ? gameObject_->GetComponents<T>() : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}

}  // namespace engine

#include "engine/transform.h"
