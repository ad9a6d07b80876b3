#pragma once
// Named references to objects prepared in the editor (`names[i]` names
// `monos[i]`), plus a small per-object value store for scripts.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "lua/lua_ref.h"

class ReferGameObjects : public engine::Component {
public:
    ReferGameObjects() = default;
    // Copies keep names and references (remapped into the copy), not the cache.
    ReferGameObjects(const ReferGameObjects& other)
        : engine::Component(other), names(other.names), monos(other.monos), isDestroyed(other.isDestroyed) {}

    std::vector<std::string> names;
    std::vector<engine::Ref<engine::Object>> monos;
    bool isDestroyed = false;  // for scripts; never set here
    std::map<std::string, lua::LuaRef> cache;

    // The object of the first entry named `name`; null when absent or destroyed.
    engine::Object* Get(const std::string& name) const;
    bool HasKey(const std::string& name) const;
    int32_t Length() const { return int32_t(monos.size()); }
    // table[names[i]] = monos[i] for every name that has an object; a name past
    // the end of monos is skipped with one error line.
    void ExportToLuaTable(const lua::LuaRef& table) const;
    void SaveCache(const std::string& key, const lua::LuaRef& value) { cache[key] = value; }
    // Nil when never saved.
    lua::LuaRef GetCache(const std::string& key) const;

    void Add(std::string name, engine::Object* object);

    std::shared_ptr<engine::Component> Clone() const override { return std::make_shared<ReferGameObjects>(*this); }
    void RemapReferences(const ObjectRemap& remap) override;
};
