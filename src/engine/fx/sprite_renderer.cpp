/*
 * Teaches the component registry to read a SpriteRenderer from scene JSON, each plain field
 * falling back to the component's current value. The sprite arrives separately, through a callback
 * from the atlas manager.
 */
#include "engine/fx/sprite_renderer.h"

#include <rapidjson/document.h>

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/ref.h"

namespace engine {

void RegisterSpriteRenderer() {
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer", [](SpriteRenderer& s, const rapidjson::Value& f,
                                                                     SceneReadContext&) {
        s.color = json::Vec4(f, "color", s.color);
        s.size = json::Vec2(f, "size", s.size);
        s.flipX = json::Bool(f, "flipX", s.flipX);
        s.flipY = json::Bool(f, "flipY", s.flipY);
        s.SetSortingLayerName(json::String(f, "sortingLayerName", s.sortingLayerName()));
        s.SetSortingOrder(json::Int(f, "sortingOrder", s.sortingOrder()));
        // "sprite": "tag/name", bound late like an Image's.
        const auto sprite = SpriteReference::Parse(json::String(f, "sprite"));
        if (!sprite) return;
        // The callback holds a Ref, not a raw pointer, because the component may be destroyed
        // before the atlas arrives; the Ref then reads null.
        Ref<SpriteRenderer> self(&s);
        SpriteAtlasManager::RequestAtlas(sprite->tag, [self, name = sprite->name](std::shared_ptr<SpriteAtlas> atlas) {
            // A null atlas clears the sprite.
            if (SpriteRenderer* r = self.get()) r->sprite = atlas ? atlas->GetSprite(name) : nullptr;
        });
    });
}

}  // namespace engine
