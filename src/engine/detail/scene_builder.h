#pragma once
// Builds object trees from scene descriptions (docs/scene-format.md): objects are
// made detached, component fields are read once the whole tree exists, and the
// caller attaches the trees, which sends Awake/OnEnable.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

#include "engine/component_registry.h"
#include "engine/game_object.h"

namespace engine::detail {

// How deep "children" may nest: the builder and every walk of the hierarchy
// recurse once per level.
inline constexpr int kMaxObjectDepth = 100;

// One error text naming `origin`, or empty when `object` is a well-formed object
// description. With `at`: the member name nearest the fault, or null.
std::string ValidateObject(const rapidjson::Value& object, const std::string& origin,
                           const rapidjson::Value** at = nullptr);
// The same for a whole scene description.
std::string ValidateScene(const rapidjson::Value& scene, const std::string& origin,
                          const rapidjson::Value** at = nullptr);
// Parses text; on failure returns false with one error text. With keyEnds, notes
// where the member names end (json::KeyLocator).
bool ParseJson(const std::string& text, rapidjson::Document& doc, const std::string& origin, std::string& error,
               std::vector<size_t>* keyEnds = nullptr);

// What a builder that checks its description reports: a finding at a member name
// of the description (an unknown component type, field or a field of the wrong kind).
struct FieldCheck {
    std::function<void(const rapidjson::Value& name, std::string message, bool warning)> report;
    // With it, the fields read as asset paths must name something.
    std::function<bool(const std::string& path)> pathExists;
};

class TreeBuilder {
public:
    explicit TreeBuilder(std::string origin) : origin_(std::move(origin)) {}
    // Checks every component's fields against what its reader reads, reporting here.
    void CheckFields(FieldCheck check) { check_ = std::move(check); }
    // Builds one validated object description (detached, nothing awake yet).
    std::shared_ptr<GameObject> Build(const rapidjson::Value& object);
    // Runs every component's field reader; call after the trees are attached.
    void ReadFields();
    const std::vector<std::shared_ptr<GameObject>>& tops() const { return tops_; }

private:
    std::shared_ptr<GameObject> BuildNode(const rapidjson::Value& object, GameObject* parent);
    struct PendingFields {
        Component* component;
        std::string type;
        const rapidjson::Value* fields;
        GameObject* owner;
    };
    void ReadChecked(const PendingFields& p, SceneReadContext& ctx);
    void CheckMembers(const rapidjson::Value& v, std::initializer_list<std::string_view> known,
                      const std::string& what) const;
    std::string origin_;
    FieldCheck check_;
    std::vector<std::shared_ptr<GameObject>> tops_;
    std::vector<PendingFields> pending_;
};

}  // namespace engine::detail
