#include "scripting/refer_game_objects.h"

#include <algorithm>

#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/json_check.h"
#include "engine/json_fields.h"
#include "engine/transform.h"
#include "util/log.h"

namespace {

// One entry of "monos": "path/of/object" names the object; {"path": "...",
// "component": "Transform"} names a component of it (a bone's Transform to spawn
// effects at). Null when nothing is there: one error line.
engine::Object* ReadReference(const rapidjson::Value& entry, engine::SceneReadContext& ctx) {
    const std::string path = entry.IsString() ? entry.GetString() : engine::json::String(entry, "path");
    const std::string component = entry.IsObject() ? engine::json::String(entry, "component") : std::string();
    engine::GameObject* go = path.empty() ? nullptr : ctx.FindObject(path);
    if (!go) {
        util::LogError("[ReferGameObjects] no object at '{0}'", path);
        return nullptr;
    }
    if (component.empty()) return go;
    // Every object has its transform; it is not among the components found by name.
    engine::Component* found = component == "Transform" ? &go->transform() : go->GetComponent(component);
    if (!found) util::LogError("[ReferGameObjects] no {0} on the object at '{1}'", component, path);
    return found;
}

// "names": ["Name", ...] and "monos": [reference, ...], parallel; a reference
// that finds nothing keeps its place with no object, so the names stay aligned.
void ReadRefer(ReferGameObjects& r, const rapidjson::Value& f, engine::SceneReadContext& ctx) {
    engine::json::FieldAudit::Note(f, "names", engine::json::FieldKind::Array);
    const auto names = f.FindMember("names");
    engine::json::FieldAudit::Note(f, "monos", engine::json::FieldKind::Array);
    const auto monos = f.FindMember("monos");
    if (names == f.MemberEnd() || !names->value.IsArray()) return;
    for (const auto& name : names->value.GetArray()) r.names.push_back(name.IsString() ? name.GetString() : "");
    if (monos == f.MemberEnd() || !monos->value.IsArray()) return;
    for (const auto& entry : monos->value.GetArray()) r.monos.emplace_back(ReadReference(entry, ctx));
}

}  // namespace

namespace scripting {
void RegisterReferGameObjects() {
    engine::ComponentRegistry::Register<ReferGameObjects>("ReferGameObjects", ReadRefer);
}
}  // namespace scripting

engine::Object* ReferGameObjects::Get(const std::string& name) const {
    const auto it = std::find(names.begin(), names.end(), name);
    const auto i = size_t(it - names.begin());
    // names may be longer than monos: with two names and one object, the second name has index 1,
    // and 1 < 1 fails, so the result is null although HasKey says true.
    return it != names.end() && i < monos.size() ? monos[i].get() : nullptr;
}

bool ReferGameObjects::HasKey(const std::string& name) const {
    return std::find(names.begin(), names.end(), name) != names.end();
}

void ReferGameObjects::ExportToLuaTable(const lua::LuaRef& table) const {
    if (!table.IsTable()) {
        util::LogError("[ReferGameObjects] ExportToLuaTable: not a table");
        return;
    }
    const lua::LuaTable t(table);
    for (size_t i = 0; i < names.size(); ++i) {
        if (i >= monos.size()) {
            util::LogError("[ReferGameObjects] ExportToLuaTable: no object for {0}", names[i]);
            continue;
        }
        t.Set(names[i], monos[i].get());
    }
}

lua::LuaRef ReferGameObjects::GetCache(const std::string& key) const {
    const auto it = cache.find(key);
    return it == cache.end() ? lua::LuaRef() : it->second;
}

void ReferGameObjects::Add(std::string name, engine::Object* object) {
    names.push_back(std::move(name));
    monos.emplace_back(object);
}

void ReferGameObjects::RemapReferences(const ObjectRemap& remap) {
    for (auto& ref : monos) {
        engine::Object* obj = ref.get();
        if (auto* go = dynamic_cast<engine::GameObject*>(obj)) {
            ref = engine::Ref<engine::Object>(remap(go));
        } else if (auto* c = dynamic_cast<engine::Component*>(obj); c && c->gameObject()) {
            // The component at the same place on the copied object.
            engine::GameObject* from = c->gameObject();
            engine::GameObject* to = remap(from);
            // With no counterpart, or when the object maps to itself, the reference stays as it
            // is.
            if (!to || to == from) continue;
            const auto& src = from->components();
            const auto at = std::find_if(src.begin(), src.end(), [c](const auto& p) { return p.get() == c; });
            const auto index = size_t(at - src.begin());
            // Relies on the copy holding its components in the same order; an index past its end
            // leaves the old reference.
            if (index < to->components().size()) ref = engine::Ref<engine::Object>(to->components()[index].get());
        }
    }
}
