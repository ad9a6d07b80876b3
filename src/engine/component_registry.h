#pragma once
// Component types by name, so scene descriptions can create them. A subsystem
// registers its types once (a static initializer in its own .cpp is enough):
//
//   static const bool registered = engine::ComponentRegistry::Register<CanvasScaler>(
//       "CanvasScaler", [](CanvasScaler& c, const rapidjson::Value& fields, engine::SceneReadContext&) {
//           c.referenceResolution = engine::json::Vec2(fields, "referenceResolution", c.referenceResolution);
//       });
//
// Field readers run after the whole object tree exists and before any Awake,
// so they may resolve references to other objects of the description.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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

class ComponentRegistry final {
public:
    using Factory = std::function<std::shared_ptr<Component>()>;
    using FieldReader = std::function<void(Component&, const rapidjson::Value& fields, SceneReadContext&)>;

    // False (one error line) when the name is taken.
    static bool Register(const std::string& typeName, Factory factory, FieldReader reader = {});
    template <class T>
    static bool Register(const std::string& typeName,
                         std::function<void(T&, const rapidjson::Value&, SceneReadContext&)> reader = {}) {
        FieldReader r;
        if (reader)
            r = [reader](Component& c, const rapidjson::Value& v, SceneReadContext& ctx) {
                reader(static_cast<T&>(c), v, ctx);
            };
        return Register(typeName, [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); }, r);
    }
    static bool Contains(const std::string& typeName);
    static void Unregister(const std::string& typeName);
    static std::vector<std::string> TypeNames();

    // A new component of that type, or null (no log) when the name is unknown.
    static std::shared_ptr<Component> Create(const std::string& typeName);
    // Runs the type's field reader, when it has one.
    static void ReadFields(const std::string& typeName, Component& component, const rapidjson::Value& fields,
                           SceneReadContext& context);
};

}  // namespace engine
