/*
 * Maps type names to the functions that create, fill and copy components, so scene data can name a
 * type and a copy can be made from a base reference. Types holds the entries by name, and
 * NamesByType leads from a C++ type back to its name. Register fills both, usually from static
 * initializers; Create and ReadFields go by name, while Clone starts from the object's type.
 */
#include "engine/component_registry.h"

#include <map>
#include <typeindex>

#include "engine/component.h"
#include "engine/log.h"

namespace engine {
namespace {
struct Entry {
    ComponentRegistry::Factory factory;
    ComponentRegistry::FieldReader reader;
    ComponentRegistry::TypeHooks hooks;
};
// Function-local so registrations from static initializers of any file work.
std::map<std::string, Entry, std::less<>>& Types() {
    static std::map<std::string, Entry, std::less<>> types;
    return types;
}
std::map<std::type_index, std::string>& NamesByType() {
    static std::map<std::type_index, std::string> names;
    return names;
}
}  // namespace

bool ComponentRegistry::Register(const std::string& typeName, Factory factory, FieldReader reader, TypeHooks hooks) {
    if (typeName.empty() || !factory) {
        Log::Error("[ComponentRegistry] A component type needs a name and a factory");
        return false;
    }
    // An existing entry is not overwritten: the first registration of a name stays. hooks is
    // copied, not moved, because it is read again below.
    auto [it, inserted] = Types().try_emplace(typeName, Entry{std::move(factory), std::move(reader), hooks});
    if (!inserted) {
        Log::Error("[ComponentRegistry] Component type '" + typeName + "' is already registered");
        return false;
    }
    // One C++ type keeps its first name: registered as A and then as B, it is still A to NameOf.
    if (hooks.type) NamesByType().try_emplace(std::type_index(*hooks.type), typeName);
    return true;
}

bool ComponentRegistry::Contains(const std::string& typeName) { return Types().count(typeName) > 0; }
void ComponentRegistry::Unregister(const std::string& typeName) {
    auto it = Types().find(typeName);
    if (it == Types().end()) return;
    if (it->second.hooks.type) NamesByType().erase(std::type_index(*it->second.hooks.type));
    Types().erase(it);
}

std::string ComponentRegistry::NameOf(const Component& component) {
    // typeid on the reference gives the object's dynamic type. The match is exact, so a subclass
    // that was not registered itself yields an empty name.
    auto it = NamesByType().find(std::type_index(typeid(component)));
    return it == NamesByType().end() ? std::string() : it->second;
}

std::shared_ptr<Component> ComponentRegistry::Clone(const Component& component) {
    // The component's own Clone wins over the registered cloner. With neither, the result is null.
    if (auto copy = component.Clone()) return copy;
    auto name = NameOf(component);
    if (name.empty()) return nullptr;
    auto it = Types().find(name);
    return it != Types().end() && it->second.hooks.cloner ? it->second.hooks.cloner(component) : nullptr;
}

bool ComponentRegistry::IsA(const std::string& typeName, const Component& component) {
    auto it = Types().find(typeName);
    if (it == Types().end()) return false;
    const auto& hooks = it->second.hooks;
    if (hooks.isA) return hooks.isA(component);
    // Without an isA hook only the exact type counts; an object of a derived class does not match.
    return hooks.type && *hooks.type == typeid(component);
}

std::vector<std::string> ComponentRegistry::TypeNames() {
    std::vector<std::string> names;
    // The map is ordered, so the names come out sorted.
    for (auto& [name, entry] : Types()) names.push_back(name);
    return names;
}

std::shared_ptr<Component> ComponentRegistry::Create(const std::string& typeName) {
    auto it = Types().find(typeName);
    // An unknown name gives null without an error line, so callers have to check the result.
    return it == Types().end() ? nullptr : it->second.factory();
}

void ComponentRegistry::ReadFields(const std::string& typeName, Component& component, const rapidjson::Value& fields,
                                   SceneReadContext& context) {
    auto it = Types().find(typeName);
    // With an unknown name or no reader, the fields are ignored and the component keeps its
    // values.
    if (it != Types().end() && it->second.reader) it->second.reader(component, fields, context);
}

}  // namespace engine
