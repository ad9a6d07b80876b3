/*
 * Builds, finds, messages, destroys and copies the nodes of the scene graph. The functions here
 * check their arguments and choose the case, then leave changes of ownership and activity to
 * Lifecycle. Instantiate builds its copy detached, links it to a parent or scene and activates it
 * last, so component callbacks meet a finished tree. Destroy only fills queues in the shared
 * runtime, while DestroyImmediate acts inside the call. Name and tag searches go through the
 * loaded scenes first and the persistent scene last.
 */
#include "engine/game_object.h"

#include <algorithm>

#include "engine/component_registry.h"
#include "engine/detail/invoke.h"
#include "engine/detail/runtime.h"
#include "engine/log.h"
#include "engine/time.h"

namespace engine {

using detail::Lifecycle;
using detail::RT;

// The Transform goes in directly, ahead of other components. components_ owns it; transform_ is a
// raw shortcut that is valid only while that entry stays.
GameObject::GameObject(std::string name) : Object(std::move(name)) {
    auto t = std::make_shared<Transform>();
    t->gameObject_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

std::shared_ptr<GameObject> GameObject::Create(std::string name) { return Create(std::move(name), nullptr); }

std::shared_ptr<GameObject> GameObject::Create(std::string name, Transform* parent) {
    auto go = Lifecycle::NewDetached(std::move(name));
    // A parent that is null, has no object or is already destroyed is no error: the new object
    // becomes a root of the active scene instead.
    if (parent && parent->gameObject() && !parent->gameObject()->IsDestroyed()) {
        GameObject* p = parent->gameObject();
        Lifecycle::LinkChild(*p, go);
        Lifecycle::RefreshActive(*go, p->activeInHierarchy_);
    } else {
        Lifecycle::AttachRoot(go, *RT().EnsureActiveScene());
    }
    return go;
}

namespace {
std::vector<Scene*> SearchOrder() {
    auto& rt = RT();
    // A copy, so appending the persistent scene leaves the runtime's own list unchanged.
    std::vector<Scene*> scenes = rt.loadedScenes;
    if (rt.persistentScene) scenes.push_back(rt.persistentScene);
    return scenes;
}

// Tests an object before its children, so a parent wins over a descendant that also matches, and
// one child's whole subtree is searched before the next sibling.
template <class Pred>
GameObject* FindDepthFirst(GameObject& go, const Pred& pred) {
    if (pred(go)) return &go;
    for (int32_t i = 0; i < go.transform().childCount(); ++i)
        if (auto* found = FindDepthFirst(*go.transform().GetChild(i)->gameObject(), pred)) return found;
    return nullptr;
}

template <class Pred>
GameObject* FindAnywhere(const Pred& pred) {
    for (Scene* scene : SearchOrder())
        for (auto& root : scene->roots())
            if (auto* found = FindDepthFirst(*root, pred)) return found;
    return nullptr;
}
}  // namespace

GameObject* GameObject::Find(std::string_view path) {
    // Only one leading slash is dropped, and before the split, so "/Canvas" is searched like
    // "Canvas", at every depth.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    const auto slash = path.find('/');
    if (slash == std::string_view::npos)
        return FindAnywhere([&](const GameObject& go) { return go.name() == path; });
    // "UI/Canvas/booting" splits into the root name "UI" and the rest "Canvas/booting", which that
    // root's Transform resolves. Roots may share a name: when one lacks the rest, the search goes
    // on to the next.
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest = path.substr(slash + 1);
    for (Scene* scene : SearchOrder())
        for (auto& root : scene->roots()) {
            if (root->name() != rootName) continue;
            if (Transform* t = root->transform().Find(rest)) return t->gameObject();
        }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    return FindAnywhere([&](const GameObject& go) { return go.tag() == tag; });
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || IsDestroyed()) return;
    activeSelf_ = active;
    // A root has no parent to inherit from, so it counts as being under an active one.
    Lifecycle::RefreshActive(*this, parent_ ? parent_->activeInHierarchy_ : true);
}

Component* GameObject::AddComponent(std::shared_ptr<Component> component) {
    if (!component || IsDestroyed() || destroying_) return nullptr;
    if (component->gameObject_) {
        Log::Error("[Engine] AddComponent: the component is already attached to '" + component->gameObject_->name() + "'");
        return nullptr;
    }
    Component* c = component.get();
    // Attached before it is activated, so its callbacks can already reach the object. On an
    // inactive object the component is only attached here.
    Lifecycle::AttachComponent(*this, component);
    if (activeInHierarchy_) Lifecycle::ActivateComponent(*c);
    return c;
}

Component* GameObject::AddComponent(const std::string& typeName) {
    auto c = ComponentRegistry::Create(typeName);
    if (!c) {
        Log::Error("[Engine] AddComponent: unknown component type '" + typeName + "'");
        return nullptr;
    }
    return AddComponent(std::move(c));
}

Component* GameObject::GetComponent(const std::string& typeName) const {
    for (auto& c : components_)
        if (!c->IsDestroyed() && ComponentRegistry::IsA(typeName, *c)) return c.get();
    return nullptr;
}

bool GameObject::SendMessage(const std::string& method, const std::string& arg) {
    bool handled = false;
    auto targets = components_;  // handlers may add or destroy components
    for (auto& c : targets) {
        if (c->IsDestroyed()) continue;
        // DeliverMessage stands left of the || so that it runs even after an earlier component
        // handled the message; swapped, the first success would keep the rest from getting it.
        detail::SafeCall(*c, method.c_str(), [&] { handled = c->DeliverMessage(method, arg) || handled; });
    }
    return handled;
}

bool SendMessage(std::string_view objectName, const std::string& method, const std::string& arg) {
    GameObject* go = GameObject::Find(objectName);
    if (!go) {
        Log::Error("[Engine] SendMessage: object '" + std::string(objectName) + "' not found");
        return false;
    }
    return go->SendMessage(method, arg);
}

void Destroy(Object* obj, float delay) {
    if (!obj || obj->IsDestroyed()) return;
    auto& rt = RT();
    auto* go = dynamic_cast<GameObject*>(obj);
    auto* c = go ? nullptr : dynamic_cast<Component*>(obj);
    if (!go && !c) {
        Log::Error("[Engine] Destroy: '" + obj->GetName() + "' is not a scene object or component");
        return;
    }
    if (c && dynamic_cast<Transform*>(c)) {
        Log::Error("[Engine] Destroy: the Transform of '" + (c->gameObject() ? c->gameObject()->name() : std::string()) +
                   "' cannot be destroyed; destroy its GameObject");
        return;
    }
    if (delay > 0) {
        // The weak reference keeps the wait from prolonging the object's life. The due time is
        // absolute: a call at 12.0 with a delay of 1.5 is stored as 13.5.
        rt.delayedDestroy.push_back({obj->weak_from_this(), Time::timeAsDouble() + delay});
        return;
    }
    // A GameObject that cannot be marked is not queued. The queue takes a shared reference, so the
    // memory stays valid while the entry waits.
    if (go && !Lifecycle::MarkDestroyPending(*go)) return;
    rt.pendingDestroy.push_back(obj->shared_from_this());
}

void DestroyImmediate(Object* obj) {
    if (!obj || obj->IsDestroyed()) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        Lifecycle::DestroyObjectNow(*go);
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("[Engine] DestroyImmediate: a Transform cannot be destroyed; destroy its GameObject");
            return;
        }
        Lifecycle::DestroyComponentNow(*c);
    } else {
        Log::Error("[Engine] DestroyImmediate: '" + obj->GetName() + "' is not a scene object or component");
    }
}

void DontDestroyOnLoad(GameObject* go) {
    if (!go || go->IsDestroyed()) return;
    // Scenes hold roots, so the whole tree moves even when `go` is a deep child.
    GameObject* root = go->transform().root()->gameObject();
    Scene* persistent = SceneManager::PersistentScene();
    Scene* from = root->scene();
    if (from == persistent) return;
    // Holds the root across the gap between the two scenes, when neither list owns it.
    auto keep = root->shared();
    Lifecycle::DetachRoot(*root);
    Lifecycle::AttachRoot(keep, *persistent);
}

namespace {

// Copies one object, then recurses into its children. `pairs` collects original and copy for the
// remapping, `copies` the new components; nothing is activated here.
std::shared_ptr<GameObject> CopyTree(const GameObject& original, std::vector<std::pair<const GameObject*, GameObject*>>& pairs,
                                     std::vector<Component*>& copies) {
    auto copy = Lifecycle::NewDetached(original.name());
    Lifecycle::CopySettings(original, *copy);
    pairs.emplace_back(&original, copy.get());
    for (auto& c : original.components()) {
        // The copy already got its own Transform on construction, so cloning this one would give
        // it two.
        if (c->IsDestroyed() || dynamic_cast<const Transform*>(c.get())) continue;
        auto cc = ComponentRegistry::Clone(*c);
        if (!cc) {
            Log::Error("[Engine] Instantiate: a component of '" + original.name() + "' cannot be copied; it is left out");
            continue;
        }
        Lifecycle::AttachComponent(*copy, cc);
        copies.push_back(cc.get());
    }
    for (int32_t i = 0; i < original.transform().childCount(); ++i) {
        auto child = CopyTree(*original.transform().GetChild(i)->gameObject(), pairs, copies);
        Lifecycle::LinkChild(*copy, child);
    }
    return copy;
}

}  // namespace

std::shared_ptr<GameObject> Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original || original->IsDestroyed()) return nullptr;
    std::vector<std::pair<const GameObject*, GameObject*>> pairs;
    std::vector<Component*> copies;
    auto copy = CopyTree(*original, pairs, copies);
    // Objects outside the copied tree, and null, come back unchanged, so such references are
    // shared with the original.
    const Component::ObjectRemap remap = [&pairs](GameObject* go) {
        for (auto& [from, to] : pairs)
            if (from == go) return to;
        return go;
    };
    // Waits for the whole tree, since a component may refer to an object copied after it, and
    // comes before activation so that Awake sees the remapped references.
    for (Component* c : copies) detail::SafeCall(*c, "RemapReferences", [&] { c->RemapReferences(remap); });

    GameObject* p = parent ? parent->gameObject() : nullptr;
    const bool underParent = p && !p->IsDestroyed();
    Transform& t = copy->transform();
    if (underParent) {
        Lifecycle::LinkChild(*p, copy);
        // The world placement is set after linking because it depends on the parent. Scale is not
        // adjusted here.
        if (worldPositionStays) {
            t.SetPosition(original->transform().position());
            t.SetRotation(original->transform().rotation());
        }
    } else {
        Lifecycle::LinkRoot(*RT().EnsureActiveScene(), copy);
        // A root's local placement is its world placement. An original at local x 2 under an
        // unrotated, unscaled parent at x 10 gives a copy at local x 12.
        t.SetLocalPosition(original->transform().position());
        t.SetLocalRotation(original->transform().rotation());
        t.SetLocalScale(original->transform().lossyScale());
    }
    Lifecycle::RefreshActive(*copy, underParent ? p->activeInHierarchy() : true);
    return copy;
}

}  // namespace engine
