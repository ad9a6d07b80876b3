#include "engine/fx/sprite_renderer.h"

#include <rapidjson/document.h>

#include "engine/component_registry.h"
#include "engine/json_fields.h"

namespace engine {

void RegisterSpriteRenderer() {
    ComponentRegistry::Register<SpriteRenderer>(
        "SpriteRenderer", [](SpriteRenderer& s, const rapidjson::Value& f, SceneReadContext&) {
            s.color = json::Vec4(f, "color", s.color);
            s.size = json::Vec2(f, "size", s.size);
            s.flipX = json::Bool(f, "flipX", s.flipX);
            s.flipY = json::Bool(f, "flipY", s.flipY);
            s.SetSortingLayerName(json::String(f, "sortingLayerName", s.sortingLayerName()));
            s.SetSortingOrder(json::Int(f, "sortingOrder", s.sortingOrder()));
        });
}

}  // namespace engine
