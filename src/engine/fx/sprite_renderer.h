#pragma once
// A sprite in the 3D scene: a quad of `size` world units around the object's
// position, in its plane (X right, Y up), tinted by `color`. The picture is the
// sprite's part of its bound atlas, else `texture` whole; with neither, a
// placeholder that cannot be missed is drawn.
#include <memory>

#include <glm/glm.hpp>

#include "engine/fx/renderer.h"
#include "engine/sprite_atlas.h"
#include "engine/texture.h"

namespace engine {

class SpriteRenderer final : public Renderer {
public:
    SpriteRenderer() = default;
    SpriteRenderer(const SpriteRenderer& other) = default;

    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<Texture2D> texture;
    glm::vec4 color{1.0f};  // RGBA, 0..1
    glm::vec2 size{1.0f};   // world units before the object's scale
    bool flipX = false;
    bool flipY = false;
};

}  // namespace engine
