/*
 * Turns scene object text into a reusable template and builds live objects from it. Parse keeps
 * the validated JSON document inside the template, and Instantiate reads that document anew for
 * each instance without changing it.
 */
#include "engine/object_template.h"

#include <rapidjson/document.h>

#include "engine/detail/runtime.h"
#include "engine/detail/scene_builder.h"
#include "engine/log.h"

namespace engine {

struct ObjectTemplate::Data {
    rapidjson::Document doc;
};

ObjectTemplate::ObjectTemplate(std::unique_ptr<Data> data, std::string name)
    : data_(std::move(data)), name_(std::move(name)) {}
ObjectTemplate::~ObjectTemplate() = default;

std::shared_ptr<ObjectTemplate> ObjectTemplate::Parse(const std::string& text, const std::string& origin) {
    auto data = std::make_unique<Data>();
    std::string error;
    // The validator runs only when parsing succeeded. Either way the message ends up in error, so
    // one log line serves both failures.
    if (!detail::ParseJson(text, data->doc, origin, error) ||
        !(error = detail::ValidateObject(data->doc, origin)).empty()) {
        Log::Error("[ObjectTemplate] " + error);
        return nullptr;
    }
    auto it = data->doc.FindMember("name");
    std::string name = it != data->doc.MemberEnd() ? it->value.GetString() : "GameObject";
    return std::shared_ptr<ObjectTemplate>(new ObjectTemplate(std::move(data), std::move(name)));
}

std::shared_ptr<GameObject> ObjectTemplate::Instantiate(Transform* parent) const {
    using detail::Lifecycle;
    detail::TreeBuilder builder("template '" + name_ + "'");
    auto go = builder.Build(data_->doc);
    GameObject* p = parent ? parent->gameObject() : nullptr;
    // A destroyed parent counts as no parent, so the instance becomes a root of the active scene.
    const bool underParent = p && !p->IsDestroyed();
    if (underParent) Lifecycle::LinkChild(*p, go);
    else Lifecycle::LinkRoot(*detail::RT().EnsureActiveScene(), go);
    // Fields are read once the object is linked, and activation comes last so that it finds them
    // filled in.
    builder.ReadFields();
    Lifecycle::RefreshActive(*go, underParent ? p->activeInHierarchy() : true);
    return go;
}

}  // namespace engine
