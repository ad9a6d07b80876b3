#include "engine/component_registry.h"

#include <map>
#include <mutex>

#include "engine/component.h"
#include "engine/log.h"

namespace engine {
namespace {
struct Entry {
    ComponentRegistry::Factory factory;
    ComponentRegistry::FieldReader reader;
};
// Function-local so registrations from static initializers of any file work.
std::map<std::string, Entry, std::less<>>& Types() {
    static std::map<std::string, Entry, std::less<>> types;
    return types;
}
}  // namespace

bool ComponentRegistry::Register(const std::string& typeName, Factory factory, FieldReader reader) {
    if (typeName.empty() || !factory) {
        Log::Error("[ComponentRegistry] A component type needs a name and a factory");
        return false;
    }
    auto [it, inserted] = Types().try_emplace(typeName, Entry{std::move(factory), std::move(reader)});
    if (!inserted) Log::Error("[ComponentRegistry] Component type '" + typeName + "' is already registered");
    return inserted;
}

bool ComponentRegistry::Contains(const std::string& typeName) { return Types().count(typeName) > 0; }
void ComponentRegistry::Unregister(const std::string& typeName) { Types().erase(typeName); }

std::vector<std::string> ComponentRegistry::TypeNames() {
    std::vector<std::string> names;
    for (auto& [name, entry] : Types()) names.push_back(name);
    return names;
}

std::shared_ptr<Component> ComponentRegistry::Create(const std::string& typeName) {
    auto it = Types().find(typeName);
    return it == Types().end() ? nullptr : it->second.factory();
}

void ComponentRegistry::ReadFields(const std::string& typeName, Component& component, const rapidjson::Value& fields,
                                   SceneReadContext& context) {
    auto it = Types().find(typeName);
    if (it != Types().end() && it->second.reader) it->second.reader(component, fields, context);
}

}  // namespace engine
