// Activation and destruction: the rules that decide which life-cycle calls a
// component receives and when.
#include <algorithm>

#include "engine/detail/invoke.h"
#include "engine/detail/runtime.h"

namespace engine::detail {

// An object is active only if its parent is, its own flag is set, it sits in a scene and it is not
// being destroyed. If the parent of A goes inactive and A has a child B with activeSelf_ false,
// the walk ends at B, whose flag was already false.
void Lifecycle::RefreshActive(GameObject& go, bool parentActive) {
    const bool now = parentActive && go.activeSelf_ && go.scene_ != nullptr && !go.IsDestroyed() && !go.destroying_;
    if (now == go.activeInHierarchy_) return;  // the subtree is unchanged as well
    go.activeInHierarchy_ = now;
    // Indexed, with the size read again on each turn, because the callbacks can add or remove
    // components and an iterator might not survive that.
    for (size_t i = 0; i < go.components_.size(); ++i) {
        if (go.activeInHierarchy_ != now) return;  // a callback flipped it back
        Component& c = *go.components_[i];
        if (now) {
            ActivateComponent(c);
        } else {
            // DeactivateComponent does not stop tasks itself, so this happens here, before
            // OnDisable.
            if (c.taskCount_ > 0) StopTasksOf(&c);
            DeactivateComponent(c);
        }
    }
    for (size_t i = 0; i < go.children_.size(); ++i) {
        if (go.activeInHierarchy_ != now) return;
        // The copied pointer keeps the child alive if one of its callbacks unlinks it.
        auto child = go.children_[i];
        RefreshActive(*child, now);
    }
}

// Awake depends only on the object being active, OnEnable also on enabled_. A disabled component
// on an active object therefore gets Awake now; a later call, once enabled_ is set, skips Awake
// and goes on to OnEnable.
void Lifecycle::ActivateComponent(Component& c) {
    if (c.isTransform_ || c.IsDestroyed()) return;
    GameObject* go = c.gameObject_;
    if (!go || !go->activeInHierarchy_) return;
    if (!c.awakened_) {
        // Set before the call, so an activation from inside Awake cannot run it twice; an Awake
        // that throws still counts as done.
        c.awakened_ = true;
        SafeCall(c, "Awake", [&] { c.Awake(); });
        if (c.IsDestroyed() || !go->activeInHierarchy_) return;
    }
    if (!c.enabled_ || c.enabledCalled_) return;
    c.enabledCalled_ = true;
    SafeCall(c, "OnEnable", [&] { c.OnEnable(); });
    // OnEnable may have led to DeactivateComponent, which clears the flag. Queueing after that
    // would leave a disabled component in the lists.
    if (c.IsDestroyed() || !c.enabledCalled_) return;
    if (c.started_) RT().AddBehaviour(&c);
    else RT().QueueStart(&c);
}

// Sends OnDisable only to a component that got OnEnable, so the two stay paired. The flag and the
// queue slots are cleared first, which makes a nested call from OnDisable return at once.
void Lifecycle::DeactivateComponent(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    RT().RemoveBehaviour(&c);
    RT().UnqueueStart(&c);
    SafeCall(c, "OnDisable", [&] { c.OnDisable(); });
}

void Lifecycle::DestroyObjectNow(GameObject& go) {
    if (go.IsDestroyed() || go.destroying_) return;
    // Unlinking below can drop the owner's reference, so this one holds the object until it moves
    // into deadObjects.
    std::shared_ptr<GameObject> keep = go.shared();
    auto& rt = RT();
    // While this is set, a nested destroy returns at once and RefreshActive computes the object as
    // inactive, so callbacks cannot bring it back to life.
    go.destroying_ = true;
    // Components first (OnDisable, then OnDestroy), then the children, depth first.
    for (size_t i = 0; i < go.components_.size(); ++i) {
        std::shared_ptr<Component> c = go.components_[i];
        if (c->IsDestroyed()) continue;
        if (c->taskCount_ > 0) StopTasksOf(c.get());
        DeactivateComponent(*c);
        if (c->awakened_ && !c->isTransform_) SafeCall(*c, "OnDestroy", [&] { c->OnDestroy(); });
        // OnDisable or OnDestroy may have started new tasks since the first stop.
        if (c->taskCount_ > 0) StopTasksOf(c.get());
        MarkComponentDestroyed(*c);
    }
    for (size_t i = 0; i < go.children_.size(); ++i) {
        // The nested call leaves the child in this list, since its parent is marked destroying_,
        // so the index stays right. Only the top object enters deadObjects; ReleaseTree reaches
        // the rest through it.
        auto child = go.children_[i];
        DestroyObjectNow(*child);
    }
    go.activeInHierarchy_ = false;
    MarkObjectDestroyed(go);
    rt.stats.objectsDestroyed++;
    rt.stats.liveObjects--;
    // Unlink from the owner that is still alive; a destroyed parent takes its
    // children along when it is released.
    if (go.parent_ && !go.parent_->destroying_) {
        go.parent_->children_.Remove(go);
        go.parent_ = nullptr;
        rt.deadObjects.push_back(std::move(keep));
    } else if (!go.parent_) {
        if (go.scene_) go.scene_->roots_.Remove(go);
        rt.deadObjects.push_back(std::move(keep));
    }
}

void Lifecycle::DestroyComponentNow(Component& c) {
    if (c.IsDestroyed() || c.isTransform_) return;
    // Erasing the list entry may drop the last other reference while c is still in use.
    std::shared_ptr<Component> keep = std::static_pointer_cast<Component>(c.shared_from_this());
    if (c.taskCount_ > 0) StopTasksOf(&c);
    DeactivateComponent(c);
    if (c.awakened_) SafeCall(c, "OnDestroy", [&] { c.OnDestroy(); });
    if (c.taskCount_ > 0) StopTasksOf(&c);
    MarkComponentDestroyed(c);
    if (GameObject* go = c.gameObject_) {
        auto& list = go->components_;
        // Searched only now, because the callbacks may have changed the list and moved the entry.
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
        if (it != list.end()) list.erase(it);
    }
    RT().deadComponents.push_back(std::move(keep));
}

void Lifecycle::MarkComponentDestroyed(Component& c) { c.MarkDestroyed(); }
void Lifecycle::MarkObjectDestroyed(GameObject& go) { go.MarkDestroyed(); }

std::shared_ptr<GameObject> Lifecycle::NewDetached(std::string name) {
    std::shared_ptr<GameObject> go(new GameObject(std::move(name)));
    RT().stats.objectsCreated++;
    RT().stats.liveObjects++;
    return go;
}

void Lifecycle::SetSceneRecursive(GameObject& go, Scene* scene) {
    go.scene_ = scene;
    for (auto& child : go.children_) SetSceneRecursive(*child, scene);
}

void Lifecycle::DetachRoot(GameObject& go) {
    if (!go.scene_) return;
    go.scene_->roots_.Remove(go);
}

// Does not unlink the child from an earlier parent or root list; the caller must have done that.
void Lifecycle::LinkChild(GameObject& parent, const std::shared_ptr<GameObject>& child) {
    child->parent_ = &parent;
    parent.children_.PushBack(child);
    SetSceneRecursive(*child, parent.scene_);
}

void Lifecycle::LinkRoot(Scene& scene, const std::shared_ptr<GameObject>& go) {
    scene.roots_.PushBack(go);
    SetSceneRecursive(*go, &scene);
}

void Lifecycle::AttachRoot(const std::shared_ptr<GameObject>& go, Scene& scene) {
    LinkRoot(scene, go);
    // Must follow the linking: without a scene RefreshActive would compute the object as inactive.
    RefreshActive(*go, true);
}

void Lifecycle::CopySettings(const GameObject& from, GameObject& to) {
    to.activeSelf_ = from.activeSelf_;
    to.tag_ = from.tag_;
    to.layer_ = from.layer_;
    to.hideFlags_ = from.hideFlags_;
    to.transform_->SetLocalPosition(from.transform_->localPosition());
    to.transform_->SetLocalRotation(from.transform_->localRotation());
    to.transform_->SetLocalScale(from.transform_->localScale());
}

void Lifecycle::AttachComponent(GameObject& go, const std::shared_ptr<Component>& c) {
    c->gameObject_ = &go;
    go.components_.push_back(c);
    RT().stats.componentsCreated++;
}

void Lifecycle::Unload(Scene& scene) {
    auto& rt = RT();
    // Twice: objects that OnDestroy made in this scene go with it as well.
    for (int pass = 0; pass < 2 && !scene.roots_.empty(); ++pass) {
        // A copy, because DestroyObjectNow removes each root from the scene's own list.
        auto roots = scene.roots_.items();
        for (auto& root : roots) DestroyObjectNow(*root);
    }
    // Roots still listed are mid-destruction: they must not point at the released scene.
    for (auto& root : scene.roots_) SetSceneRecursive(*root, nullptr);
    scene.roots_.Clear();
    scene.loaded_ = false;
    // Erased before the next line picks a successor, or the front could be this scene again. With
    // A and B loaded and A active, unloading A makes B active.
    std::erase(rt.loadedScenes, &scene);
    if (rt.activeScene == &scene) rt.activeScene = rt.loadedScenes.empty() ? nullptr : rt.loadedScenes.front();
    if (rt.persistentScene == &scene) rt.persistentScene = nullptr;
}

void Lifecycle::ReleaseTree(GameObject& go, std::vector<std::shared_ptr<GameObject>>& stillAlive) {
    for (auto& child : go.children_) {
        if (!child->IsDestroyed()) {
            // This child outlives the tree, so its raw links are cut before their targets go; the
            // caller then destroys it.
            child->parent_ = nullptr;
            child->scene_ = nullptr;
            stillAlive.push_back(child);
            continue;
        }
        ReleaseTree(*child, stillAlive);
    }
    go.children_.Clear();
    for (auto& c : go.components_) c->gameObject_ = nullptr;
    go.parent_ = nullptr;
    go.scene_ = nullptr;
}

namespace {
void CollectEnabled(GameObject& go, std::vector<std::weak_ptr<Object>>& out) {
    if (!go.activeInHierarchy()) return;
    for (auto& c : go.components())
        if (c->isActiveAndEnabled()) out.push_back(c);
    for (int32_t i = 0; i < go.transform().childCount(); ++i)
        if (auto* child = go.transform().GetChild(i)) CollectEnabled(*child->gameObject(), out);
}
}  // namespace

// Targets are collected before the first call, so callbacks may create, destroy or unload without
// disturbing the walk. Components added meanwhile do not get this call.
void Lifecycle::Broadcast(const std::function<void(Component&)>& call) {
    auto& rt = RT();
    std::vector<std::weak_ptr<Object>> targets;
    std::vector<Scene*> scenes = rt.loadedScenes;
    if (rt.persistentScene) scenes.push_back(rt.persistentScene);
    for (Scene* scene : scenes)
        for (auto& root : scene->roots_) CollectEnabled(*root, targets);
    for (auto& w : targets) {
        auto obj = w.lock();
        auto* c = static_cast<Component*>(obj.get());
        // Checked again, since an earlier callback may have destroyed or disabled this component.
        if (c && c->isActiveAndEnabled()) SafeCall(*c, "application event", [&] { call(*c); });
    }
}

}  // namespace engine::detail
