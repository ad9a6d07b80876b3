/*
 * Wraps a parsed object template as a named asset, so the text is parsed once and each Instantiate
 * works from the same template.
 */
#include "engine/prefab.h"

#include "engine/game_object.h"
#include "engine/object_template.h"

namespace engine {

Prefab::Prefab(std::string name, std::shared_ptr<const ObjectTemplate> objectTemplate)
    : Asset(std::move(name)), template_(std::move(objectTemplate)) {}

std::shared_ptr<Prefab> Prefab::Parse(const std::string& text, const std::string& name, const std::string& origin) {
    std::shared_ptr<const ObjectTemplate> parsed = ObjectTemplate::Parse(text, origin);
    // Instantiate uses the template without a check, so a failed parse must not become a Prefab.
    if (!parsed) return nullptr;
    return std::make_shared<Prefab>(name, std::move(parsed));
}

std::shared_ptr<GameObject> Prefab::Instantiate(Transform* parent) const { return template_->Instantiate(parent); }

}  // namespace engine
