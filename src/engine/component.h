#pragma once
// Base of behaviours attached to scene objects. The engine calls the life-cycle
// methods (see docs/engine.md for the frame order):
//   Awake      once, when the object is first active in the hierarchy (at once
//              for a component added to an active object)
//   OnEnable   each time the component becomes enabled on an active object
//   Start      once, before the first FixedUpdate/Update the component receives
//   FixedUpdate, Update, LateUpdate   each fixed step / each frame while enabled
//   OnDisable  each time it stops being enabled-and-active (also before OnDestroy)
//   OnDestroy  once, when destroyed, if Awake ran
// Components are owned by their GameObject; hold an engine::Ref across frames.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/task.h"

namespace engine {

class Collider;
class GameObject;
class Transform;

namespace detail {
struct Runtime;
struct Lifecycle;
class TreeBuilder;
}  // namespace detail

class Component : public Object {
public:
    ~Component() override;

    // The object this component is attached to; null once it was released.
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    // The name of its object (empty once released).
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Frame tasks owned by this component. They stop when it is destroyed or its
    // object is deactivated (disabling the component alone does not stop them).
    // Starting on an inactive or destroyed component fails: one error line.
    Coroutine StartCoroutine(Task<> task);
    void StopCoroutine(const Coroutine& handle);
    void StopAllCoroutines();

    // Messages by method name (SendMessage): a registered handler runs first;
    // otherwise OnMessage decides. Return true when the message was handled.
    using MessageHandler = std::function<void(const std::string& arg)>;
    void RegisterMessage(std::string method, MessageHandler handler);
    virtual bool OnMessage(const std::string& method, const std::string& arg);
    bool DeliverMessage(const std::string& method, const std::string& arg);

    // Life cycle, called by the engine.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Application events, sent to enabled components of active objects.
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // Trigger contacts, after the physics step of a fixed step (engine/physics/collider.h),
    // sent to enabled components of both objects.
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}

    // Copying for engine::Instantiate. Types registered in the ComponentRegistry
    // are copied through their copy constructor without this; others override it
    // (or derive from engine::Cloneable). Null: the component is left out of copies.
    virtual std::shared_ptr<Component> Clone() const { return nullptr; }
    // After a copy: `remap` turns an object of the original tree into its copy
    // (objects outside the tree map to themselves), so references can follow.
    using ObjectRemap = std::function<GameObject*(GameObject*)>;
    virtual void RemapReferences(const ObjectRemap& /*remap*/) {}

    // Whether Awake / Start have run (for tests and tools).
    bool awakened() const { return awakened_; }
    bool started() const { return started_; }

protected:
    Component() = default;
    // Copies the settings of a component, not its attachment (for cloning).
    Component(const Component& other) : Object(), enabled_(other.enabled_) {}

private:
    friend class GameObject;
    friend class Transform;
    friend struct detail::Runtime;
    friend struct detail::Lifecycle;
    friend class detail::TreeBuilder;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool isTransform_ = false;
    bool awakened_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool destroyPending_ = false;
    int32_t updateSlot_ = -1;
    int32_t startSlot_ = -1;
    int32_t taskCount_ = 0;
    std::vector<std::pair<std::string, MessageHandler>> messageHandlers_;
};

// Gives Derived a Clone() through its copy constructor.
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::shared_ptr<Component> Clone() const override {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine

// Component's template members need the full GameObject.
#include "engine/game_object.h"
