/*
 * Turns JSON descriptions into detached trees of game objects, in steps whose order matters.
 * ParseJson reads the text, ValidateObject or ValidateScene checks shapes and depth, and only then
 * may TreeBuilder::Build run, since it reads components and children without testing their types
 * again. Build creates objects and components but queues the component fields; ReadFields fills
 * them once the trees exist, so a field can name an object built later. With a report callback
 * set, the same pass also reports unknown members, unknown component types and asset paths that
 * are not found.
 */
#include "engine/detail/scene_builder.h"

#include <algorithm>

#include <rapidjson/error/en.h>

#include "engine/component_registry.h"
#include "engine/detail/runtime.h"
#include "engine/json_check.h"
#include "engine/json_document.h"
#include "engine/json_fields.h"
#include "engine/log.h"

namespace engine::detail {

namespace {

// CheckNode needs the name for its path before it has checked the type of "name", so a missing or
// non-string name falls back to a default here.
std::string NameOf(const rapidjson::Value& object) {
    auto it = object.FindMember("name");
    return it != object.MemberEnd() && it->value.IsString() ? it->value.GetString() : "GameObject";
}

// Checks one description and its children. `path` names the parent on entry
// and is restored on return: one string serves the whole walk. `at` gets the
// member name nearest the fault, where there is one.
std::string CheckNode(const rapidjson::Value& v, std::string& path, int depth, const rapidjson::Value*& at) {
    if (!v.IsObject()) return path + ": an object description must be a JSON object";
    const size_t parentLength = path.size();
    path += '/';
    path += NameOf(v);
    const std::string& here = path;
    // Counting starts at 1 for a top object, so exactly kMaxObjectDepth levels pass. The limit
    // also bounds the recursion of BuildNode.
    if (depth > kMaxObjectDepth)
        return here + ": objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels";
    // A missing member passes, as these are optional; only a present one of the wrong type gives
    // an error text.
    auto typed = [&](const char* key, bool (rapidjson::Value::*is)() const, const char* what) -> std::string {
        auto it = v.FindMember(key);
        if (it == v.MemberEnd() || (it->value.*is)()) return {};
        at = &it->name;
        return here + ": \"" + key + "\" must be " + what;
    };
    for (auto err : {typed("name", &rapidjson::Value::IsString, "a string"),
                     typed("active", &rapidjson::Value::IsBool, "true or false"),
                     typed("tag", &rapidjson::Value::IsString, "a string"),
                     typed("layer", &rapidjson::Value::IsInt, "an integer"),
                     typed("hideFlags", &rapidjson::Value::IsInt, "an integer"),
                     typed("transform", &rapidjson::Value::IsObject, "an object"),
                     typed("components", &rapidjson::Value::IsArray, "an array"),
                     typed("children", &rapidjson::Value::IsArray, "an array")})
        if (!err.empty()) return err;
    if (auto it = v.FindMember("components"); it != v.MemberEnd()) {
        for (auto& c : it->value.GetArray()) {
            auto member = [&](const char* key) { return c.IsObject() ? c.FindMember(key) : it->value.MemberEnd(); };
            at = &it->name;
            // The order of the tests matters, as rapidjson allows member lookups on objects only.
            // BuildNode later reads "type" as a string relying on this check.
            if (!c.IsObject() || !c.HasMember("type") || !c["type"].IsString()) {
                // Without a "type" key to point at, the position stays on the "components" key.
                if (c.IsObject() && c.HasMember("type")) at = &member("type")->name;
                return here + ": each component needs a string \"type\"";
            }
            if (c.HasMember("fields") && !c["fields"].IsObject()) {
                at = &member("fields")->name;
                return here + ": component \"fields\" must be an object";
            }
            if (c.HasMember("enabled") && !c["enabled"].IsBool()) {
                at = &member("enabled")->name;
                return here + ": component \"enabled\" must be true or false";
            }
        }
        at = nullptr;
    }
    if (auto it = v.FindMember("children"); it != v.MemberEnd())
        for (auto& child : it->value.GetArray()) {
            // A child that is not an object, or is too deep, returns before setting a position of
            // its own, so the "children" key stands in for it.
            at = &it->name;
            if (auto err = CheckNode(child, path, depth + 1, at); !err.empty()) return err;
        }
    at = nullptr;
    // Cuts this object's name off again for the next sibling: "level.json/Car/Wheel" goes back to
    // "level.json/Car". An error skips this, as it ends the whole walk.
    path.resize(parentLength);
    return {};
}

// Resolves the object paths that component fields hold. It only refers to the builder's list and
// the owner, so it must not outlive the ReadFields turn that made it.
class Context final : public SceneReadContext {
public:
    Context(const std::vector<std::shared_ptr<GameObject>>& tops, GameObject& self) : tops_(tops), self_(self) {}
    // The first segment is matched against the top objects and the rest is left to
    // Transform::Find: "/Car/Wheel" loses its slash, picks the top "Car" and looks for "Wheel"
    // below it. If several tops share the name, the search moves on to the next when the rest is
    // not found. Returns null when nothing matches.
    GameObject* FindObject(std::string_view path) const override {
        if (!path.empty() && path.front() == '/') path.remove_prefix(1);
        const auto slash = path.find('/');
        const std::string_view top = path.substr(0, slash);
        for (auto& t : tops_) {
            if (t->name() != top) continue;
            if (slash == std::string_view::npos) return t.get();
            if (Transform* found = t->transform().Find(path.substr(slash + 1))) return found->gameObject();
        }
        return nullptr;
    }
    GameObject& self() const override { return self_; }

private:
    const std::vector<std::shared_ptr<GameObject>>& tops_;
    GameObject& self_;
};

const rapidjson::Value& EmptyObject() {
    // Static because pending_ keeps a pointer to it until ReadFields. Components without "fields"
    // thus still go through their readers.
    static const rapidjson::Value empty(rapidjson::kObjectType);
    return empty;
}

}  // namespace

std::string ValidateObject(const rapidjson::Value& object, const std::string& origin, const rapidjson::Value** at) {
    std::string path = origin;
    const rapidjson::Value* near = nullptr;
    std::string error = CheckNode(object, path, 1, near);
    // The position points into the caller's document and is valid only as long as that is.
    if (at) *at = error.empty() ? nullptr : near;
    return error;
}

std::string ValidateScene(const rapidjson::Value& scene, const std::string& origin, const rapidjson::Value** at) {
    if (at) *at = nullptr;
    if (!scene.IsObject()) return origin + ": a scene description must be a JSON object";
    auto it = scene.FindMember("objects");
    // A scene without "objects" is valid and simply empty.
    if (it == scene.MemberEnd()) return {};
    if (!it->value.IsArray()) {
        if (at) *at = &it->name;
        return origin + ": \"objects\" must be an array";
    }
    std::string path = origin;
    for (auto& o : it->value.GetArray()) {
        // Reset for each object, because CheckNode sets the position to null when an object
        // passes.
        const rapidjson::Value* near = &it->name;
        if (auto err = CheckNode(o, path, 1, near); !err.empty()) {
            if (at) *at = near;
            return err;
        }
    }
    return {};
}

bool ParseJson(const std::string& text, rapidjson::Document& doc, const std::string& origin, std::string& error,
               std::vector<size_t>* keyEnds) {
    // The flag lets description files contain comments, which plain JSON forbids.
    const json::ParseOutcome parsed = json::Parse<rapidjson::kParseCommentsFlag>(doc, text, json::kMaxDepth, keyEnds);
    if (parsed) return true;
    const json::Finding at = json::At(text, parsed.offset, parsed.Message());
    error = origin + ": " + at.message + " (line " + std::to_string(at.line) + ", column " + std::to_string(at.column) +
            ")";
    return false;
}

std::shared_ptr<GameObject> TreeBuilder::Build(const rapidjson::Value& object) {
    // The description must have passed ValidateObject or ValidateScene. The tree has no scene yet,
    // so no life-cycle call runs here.
    auto go = BuildNode(object, nullptr);
    tops_.push_back(go);
    return go;
}

// The members of an object description, a component and a placement (docs/scene-format.md).
void TreeBuilder::CheckMembers(const rapidjson::Value& v, std::initializer_list<std::string_view> known,
                               const std::string& what) const {
    // Outside a check, unknown members are ignored without a message.
    if (!check_.report || !v.IsObject()) return;
    for (const auto& m : v.GetObject()) {
        const std::string_view key(m.name.GetString(), m.name.GetStringLength());
        if (std::find(known.begin(), known.end(), key) == known.end())
            check_.report(m.name, "unknown member \"" + std::string(key) + "\" of " + what, true);
    }
}

std::shared_ptr<GameObject> TreeBuilder::BuildNode(const rapidjson::Value& v, GameObject* parent) {
    auto go = Lifecycle::NewDetached(NameOf(v));
    CheckMembers(v, {"name", "active", "tag", "layer", "hideFlags", "transform", "components", "children"},
                 "object '" + go->name() + "'");
    go->activeSelf_ = json::Bool(v, "active", true);
    go->tag_ = json::String(v, "tag", "Untagged");
    go->layer_ = json::Int(v, "layer", 0);
    go->hideFlags_ = HideFlags(json::Int(v, "hideFlags", 0));
    if (auto it = v.FindMember("transform"); it != v.MemberEnd()) {
        CheckMembers(it->value, {"position", "rotation", "scale"}, "the transform of '" + go->name() + "'");
        Transform& t = go->transform();
        t.SetLocalPosition(json::Vec3(it->value, "position", glm::vec3(0.0f)));
        t.SetLocalRotation(json::Rotation(it->value, "rotation", glm::quat(1, 0, 0, 0)));
        t.SetLocalScale(json::Vec3(it->value, "scale", glm::vec3(1.0f)));
    }
    if (parent) {
        // Linked directly, since neither object has a scene to pass down yet.
        go->parent_ = parent;
        parent->children_.PushBack(go);
    }
    if (auto it = v.FindMember("components"); it != v.MemberEnd()) {
        for (auto& c : it->value.GetArray()) {
            const std::string type = c["type"].GetString();
            CheckMembers(c, {"type", "enabled", "fields"}, "component " + type + " on '" + go->name() + "'");
            auto component = ComponentRegistry::Create(type);
            if (!component) {
                const std::string text = "unknown component type '" + type + "' on '" + go->name() + "'";
                if (check_.report) check_.report(c.FindMember("type")->name, text, false);
                else
                    Log::Error("[Scene] " + origin_ + ": " + text);
                // Only this component is left out; the object, its other components and its
                // children are still built.
                continue;
            }
            // Written straight to the field, so no OnEnable follows; ActivateComponent reads it
            // once the tree is activated.
            component->enabled_ = json::Bool(c, "enabled", true);
            Lifecycle::AttachComponent(*go, component);
            auto f = c.FindMember("fields");
            // The entry holds raw pointers: the component and owner belong to the tree, the fields
            // to the JSON document. Both must stay alive until ReadFields has run.
            pending_.push_back({component.get(), type, f != c.MemberEnd() ? &f->value : &EmptyObject(), go.get()});
        }
    }
    if (auto it = v.FindMember("children"); it != v.MemberEnd())
        for (auto& child : it->value.GetArray()) BuildNode(child, go.get());
    return go;
}

// Call it after the last Build, so that tops_ holds every tree a path may name. An exception ends
// the reading of that one component, which keeps whatever was set before the throw, and the loop
// goes on with the next. Clearing the queue keeps a second call from reading the same fields
// again.
void TreeBuilder::ReadFields() {
    for (auto& p : pending_) {
        Context ctx(tops_, *p.owner);
        try {
            if (check_.report) ReadChecked(p, ctx);
            else
                ComponentRegistry::ReadFields(p.type, *p.component, *p.fields, ctx);
        } catch (const std::exception& e) {
            Log::Error("[Scene] " + origin_ + ": reading the fields of '" + p.type + "' on '" + p.owner->name() +
                       "' failed: " + e.what());
        }
    }
    pending_.clear();
}

void TreeBuilder::ReadChecked(const PendingFields& p, SceneReadContext& ctx) {
    // Must exist before the readers run, because it records which fields they ask for; Check then
    // compares that record with the members actually present.
    json::FieldAudit audit;
    ComponentRegistry::ReadFields(p.type, *p.component, *p.fields, ctx);
    const std::string on = " on '" + p.owner->name() + "'";
    for (auto& issue : audit.Check(*p.fields, p.type)) check_.report(*issue.name, issue.message + on, issue.unknown);
    if (check_.pathExists)
        for (auto& field : audit.AssetPaths(*p.fields))
            if (!check_.pathExists(field.path))
                check_.report(*field.name, "\"" + field.path + "\" names no asset of the project" + on, false);
}

}  // namespace engine::detail
