#pragma once
// Pictures: `Image` shows a sprite of an atlas, `RawImage` a texture through a
// UV rectangle (fractions of the texture; {0, 0, 1, 1} is the whole of it).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/settings.h"
#include "engine/sprite_atlas.h"
#include "engine/texture.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

class Image : public Graphic {
public:
    enum class Type : int32_t { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    float fillAmount = 1.0f;
    bool preserveAspect = false;

    // Binds the sprite `name` of the atlas tagged `atlasTag` through the
    // engine's late binding: now when the atlas is bound, else when it is delivered.
    void SetSprite(const std::string& atlasTag, const std::string& name);
    // "tag/name" of the last SetSprite, kept so that a drawing of a sprite that
    // never arrived can say which one is missing; empty when none was asked for.
    const std::string& requestedSprite() const { return requestedSprite_; }

private:
    std::string requestedSprite_;
};

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture2D> texture;
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

    // Shows the whole picture of the atlas tagged `atlasTag`, bound late like
    // Image::SetSprite (scene files: "texture": "tag").
    void SetTexture(const std::string& atlasTag);
};

}  // namespace engine::ui
