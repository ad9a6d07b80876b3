#pragma once
// Component types by name, so scene descriptions can create them. A subsystem
// registers its types from its floor's Register() (docs/architecture.md), through a
// function beside the type:
//
//   void RegisterCanvasScaler() {  // called by engine::Register()
//       ComponentRegistry::Register<CanvasScaler>(
//           "CanvasScaler", [](CanvasScaler& c, const rapidjson::Value& fields, SceneReadContext&) {
//               c.referenceResolution = json::Vec2(fields, "referenceResolution", c.referenceResolution);
//           });
//   }
//
// Field readers run after the whole object tree exists and before any Awake,
// so they may resolve references to other objects of the description.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <rapidjson/fwd.h>

namespace engine {

class Component;
class GameObject;

// What a field reader may ask about the description being built.
class SceneReadContext {
public:
    virtual ~SceneReadContext() = default;
    // An object of the description by path from its top level ("UI/Canvas").
    virtual GameObject* FindObject(std::string_view path) const = 0;
    // The object that carries the component being read.
    virtual GameObject& self() const = 0;
};

// What the typed ComponentRegistry::Register fills in: the class, a copy, an "is a" test.
struct ComponentTypeHooks {
    const std::type_info* type = nullptr;
    std::function<std::shared_ptr<Component>(const Component&)> cloner;
    std::function<bool(const Component&)> isA;
};

class ComponentRegistry final {
public:
    using Factory = std::function<std::shared_ptr<Component>()>;
    using FieldReader = std::function<void(Component&, const rapidjson::Value& fields, SceneReadContext&)>;
    using Cloner = std::function<std::shared_ptr<Component>(const Component&)>;

    using TypeHooks = ComponentTypeHooks;

    // False (one error line) when the name is taken.
    static bool Register(const std::string& typeName, Factory factory, FieldReader reader = {}, TypeHooks hooks = {});
    template <class T>
    static bool Register(const std::string& typeName,
                         std::function<void(T&, const rapidjson::Value&, SceneReadContext&)> reader = {}) {
        FieldReader r;
        if (reader)
            r = [reader](Component& c, const rapidjson::Value& v, SceneReadContext& ctx) {
                reader(static_cast<T&>(c), v, ctx);
            };
        TypeHooks hooks;
        hooks.type = &typeid(T);
        hooks.isA = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        if constexpr (std::is_copy_constructible_v<T>)
            hooks.cloner = [](const Component& c) -> std::shared_ptr<Component> {
                return std::make_shared<T>(static_cast<const T&>(c));
            };
        return Register(
            typeName, [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); }, r, std::move(hooks));
    }
    static bool Contains(const std::string& typeName);
    static void Unregister(const std::string& typeName);
    static std::vector<std::string> TypeNames();

    // A new component of that type, or null (no log) when the name is unknown.
    static std::shared_ptr<Component> Create(const std::string& typeName);
    // The registered name of the component's class, or empty.
    static std::string NameOf(const Component& component);
    // Whether the component is of the registered type (or derives from it).
    static bool IsA(const std::string& typeName, const Component& component);
    // A copy of the component (its Clone(), else the registered copy), or null.
    static std::shared_ptr<Component> Clone(const Component& component);
    // Runs the type's field reader, when it has one.
    static void ReadFields(const std::string& typeName, Component& component, const rapidjson::Value& fields,
                           SceneReadContext& context);
};

}  // namespace engine
