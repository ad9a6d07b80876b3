#pragma once
// Sprite atlases (extension ".spriteatlas"): a tag and named sprites, each a
// rectangle of the atlas texture with a pivot. Sprites that refer to an atlas
// by tag bind to it late: SpriteAtlasManager asks the registered handler for
// a tag it has no atlas for, and the handler delivers the atlas, now or later.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/fwd.h>

#include "engine/asset.h"
#include "engine/event.h"
#include "engine/texture.h"

namespace engine {

class SpriteAtlas;

class Sprite final : public Asset {
public:
    static constexpr const char* kAssetTypeName = "Sprite";
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };

    Sprite(std::string name, Rect rect, float pivotX, float pivotY, std::string atlasTag)
        : Asset(std::move(name)), rect_(rect), pivotX_(pivotX), pivotY_(pivotY), atlasTag_(std::move(atlasTag)) {}

    const Rect& rect() const { return rect_; }
    float pivotX() const { return pivotX_; }
    float pivotY() const { return pivotY_; }
    const std::string& atlasTag() const { return atlasTag_; }
    // The edges a sliced image keeps at their size, in pixels of the atlas
    // ("border": [left, bottom, right, top]); all 0 for a sprite that stretches whole.
    struct Border {
        float left = 0, bottom = 0, right = 0, top = 0;
        bool operator==(const Border&) const = default;
    };
    const Border& border() const { return border_; }
    void SetBorder(Border border) { border_ = border; }

private:
    Rect rect_;
    Border border_;
    float pivotX_, pivotY_;
    std::string atlasTag_;
};

class SpriteAtlas final : public Asset {
public:
    static constexpr const char* kAssetTypeName = "SpriteAtlas";

    SpriteAtlas(std::string name, std::string tag, int width, int height, std::vector<std::shared_ptr<Sprite>> sprites);

    // Null, with one error line naming `origin`, when the text is not an atlas description.
    static std::shared_ptr<SpriteAtlas> Parse(const std::string& text, const std::string& name, const std::string& origin);
    // The same from the parsed object.
    static std::shared_ptr<SpriteAtlas> FromDocument(const rapidjson::Value& doc, const std::string& name,
                                                     const std::string& origin);

    const std::string& tag() const { return tag_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int32_t spriteCount() const { return static_cast<int32_t>(sprites_.size()); }
    // The sprite of that name; a name with an extension ("a.png") also finds the
    // sprite named without it. Null when there is none.
    std::shared_ptr<Sprite> GetSprite(const std::string& name) const;
    const std::vector<std::shared_ptr<Sprite>>& sprites() const { return sprites_; }
    // The atlas's picture, of its size: the description's "image" (a data URI of
    // a PNG or JPEG), else blank, made on first use; shared by everything that shows it.
    std::shared_ptr<Texture2D> texture() const;

private:
    std::string tag_;
    int width_, height_;
    mutable std::shared_ptr<Texture2D> texture_;
    std::vector<std::shared_ptr<Sprite>> sprites_;
    std::map<std::string, size_t> byName_;
};

// A sprite named by "tag/name" in scene files: the atlas tag and the sprite's name.
struct SpriteReference {
    std::string tag;
    std::string name;
    // Nothing when the text has no slash, or an empty tag or name.
    static std::optional<SpriteReference> Parse(const std::string& text);
};

class SpriteAtlasManager final {
public:
    using Deliver = std::function<void(std::shared_ptr<SpriteAtlas>)>;
    using Bound = std::function<void(std::shared_ptr<SpriteAtlas>)>;

    // Raised for a tag without a bound atlas; a handler calls deliver (any time,
    // on the main thread) with the atlas, or never.
    static inline Event<std::string, Deliver> atlasRequested;

    // Hands `onBound` the atlas of `tag`: at once when one is bound, otherwise
    // raises atlasRequested and calls it when a handler delivers the atlas.
    static void RequestAtlas(const std::string& tag, Bound onBound = {});
    // The bound atlas of the tag, or null.
    static std::shared_ptr<SpriteAtlas> GetBoundAtlas(const std::string& tag);
    static bool IsPending(const std::string& tag);
    // Binds the tag to an atlas (a handler's answer, or a development reload of
    // the atlas file); those waiting for the tag get it.
    static void Rebind(const std::string& tag, const std::shared_ptr<SpriteAtlas>& atlas);
    // Forgets bound atlases, pending requests and handlers.
};

}  // namespace engine
