/*
 * Fills images from scene data and binds their pictures through atlas requests, whose callbacks
 * may run after the call has returned. Each callback reaches its image through a Ref and stores
 * either the picture or null when no atlas came.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/ref.h"

namespace engine::ui {
namespace {

void ReadGraphic(Graphic& g, const rapidjson::Value& f) {
    g.color = json::Vec4(f, "color", g.color);
    g.raycastTarget = json::Bool(f, "raycastTarget", g.raycastTarget);
}

// "sprite": "tag/name" names a sprite of an atlas.
void ReadImage(Image& image, const rapidjson::Value& f, SceneReadContext&) {
    ReadGraphic(image, f);
    // The clamp keeps the number inside the enum: 7 is read as Filled.
    image.type = Image::Type(std::clamp(json::Int(f, "type", int32_t(image.type)), 0, 3));
    image.fillAmount = std::clamp(json::Float(f, "fillAmount", image.fillAmount), 0.0f, 1.0f);
    image.preserveAspect = json::Bool(f, "preserveAspect", image.preserveAspect);
    // When the text does not parse as a reference, nothing is requested and the image keeps its
    // present sprite.
    if (auto sprite = SpriteReference::Parse(json::String(f, "sprite"))) image.SetSprite(sprite->tag, sprite->name);
}

void ReadRawImage(RawImage& image, const rapidjson::Value& f, SceneReadContext&) {
    ReadGraphic(image, f);
    // The four numbers are x, y, width and height, not two corners.
    const glm::vec4 uv = json::Vec4(f, "uvRect", glm::vec4(image.uvRect.x, image.uvRect.y, image.uvRect.width,
                                                           image.uvRect.height));
    image.uvRect = Rect{uv.x, uv.y, uv.z, uv.w};
    if (const std::string tag = json::String(f, "texture"); !tag.empty()) image.SetTexture(tag);
}

}  // namespace

void RegisterImage() {
    ComponentRegistry::Register<Image>("Image", ReadImage);
    ComponentRegistry::Register<RawImage>("RawImage", ReadRawImage);
}

void RawImage::SetTexture(const std::string& atlasTag) {
    Ref<RawImage> self(this);
    SpriteAtlasManager::RequestAtlas(atlasTag, [self](std::shared_ptr<SpriteAtlas> atlas) {
        if (RawImage* image = self.get()) image->texture = atlas ? atlas->texture() : nullptr;
    });
}

void Image::SetSprite(const std::string& atlasTag, const std::string& name) {
    // Recorded before the request, so the name is there whether or not the callback ever runs.
    requestedSprite_ = atlasTag + "/" + name;
    // The atlas may arrive after this image is gone.
    Ref<Image> self(this);
    // `name` is captured by value, since the caller's string may be gone when the atlas arrives.
    SpriteAtlasManager::RequestAtlas(atlasTag, [self, name](std::shared_ptr<SpriteAtlas> atlas) {
        if (Image* image = self.get()) image->sprite = atlas ? atlas->GetSprite(name) : nullptr;
    });
}

}  // namespace engine::ui
