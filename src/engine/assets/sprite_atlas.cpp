/*
 * Builds sprite atlases from JSON and connects them to the code that asks for them by tag. Parse
 * and FromDocument read the sprites, the size and an optional embedded picture, and give either a
 * whole atlas or null. The manager keeps weak bindings and waiting callbacks in the asset layer's
 * state. A request is answered at once from a live binding; otherwise it is queued, the
 * atlasRequested handlers are asked, and Rebind stores the delivered atlas and runs the queue.
 */
#include "engine/sprite_atlas.h"

#include <unordered_map>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/assets/assets_state.h"
#include "engine/json_check.h"
#include "engine/json_document.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "util/base64.h"

namespace engine {

namespace {
// Gives def when v is no array, is too short or holds a non-number at i, so a partial rectangle
// such as [4, 8] reads as 4, 8, 0, 0.
float Number(const rapidjson::Value& v, size_t i, float def) {
    return v.IsArray() && i < v.Size() && v[static_cast<rapidjson::SizeType>(i)].IsNumber()
               ? v[static_cast<rapidjson::SizeType>(i)].GetFloat()
               : def;
}
std::string StringField(const rapidjson::Value& obj, const char* key) {
    const rapidjson::Value* v = json::Member(obj, key, json::FieldKind::String);
    return v && v->IsString() ? v->GetString() : std::string();
}
int IntField(const rapidjson::Value& obj, const char* key) {
    const rapidjson::Value* v = json::Member(obj, key, json::FieldKind::Integer);
    return v && v->IsInt() ? v->GetInt() : 0;
}
// "image": the atlas's picture as a data URI of a PNG or JPEG, so the
// description and its pixels travel as one asset through packs and bundles.
constexpr std::string_view kDataUriPrefix = "data:image/";
constexpr std::string_view kBase64Marker = ";base64,";

// The Base64 text starts right after the marker: in "data:image/png;base64,..." the marker is at
// 14 and 8 characters long, so decoding starts at 22. Each failure logs its own line and returns
// null.
std::shared_ptr<Texture2D> ReadPicture(const std::string& uri, const std::string& origin) {
    const size_t marker = uri.find(kBase64Marker);
    if (!uri.starts_with(kDataUriPrefix) || marker == std::string::npos) {
        Log::Error("[SpriteAtlas] " + origin + ": \"image\" is not a data:image/...;base64, URI");
        return nullptr;
    }
    const auto bytes = util::DecodeBase64(std::string_view(uri).substr(marker + kBase64Marker.size()));
    if (!bytes) {
        Log::Error("[SpriteAtlas] " + origin + ": \"image\" is not valid Base64");
        return nullptr;
    }
    auto picture = ImageConversion::LoadImage(*bytes);
    if (!picture) Log::Error("[SpriteAtlas] " + origin + ": \"image\" is not a PNG or JPEG picture");
    return picture;
}
}  // namespace

SpriteAtlas::SpriteAtlas(std::string name, std::string tag, int width, int height,
                         std::vector<std::shared_ptr<Sprite>> sprites)
    : Asset(std::move(name)), tag_(std::move(tag)), width_(width), height_(height), sprites_(std::move(sprites)) {
    // With duplicate names the first sprite keeps the name, and the later one is reachable only
    // through the list. The sprites must not be null, as each is asked for its name.
    for (size_t i = 0; i < sprites_.size(); ++i) byName_.emplace(sprites_[i]->GetName(), i);
}

// An atlas described without a picture gets a blank texture of its size on the first call; later
// calls return the same one.
std::shared_ptr<Texture2D> SpriteAtlas::texture() const {
    if (!texture_) texture_ = std::make_shared<Texture2D>(width_, height_);
    return texture_;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Parse(const std::string& text, const std::string& name,
                                                const std::string& origin) {
    rapidjson::Document doc;
    const json::ParseOutcome parsed = json::Parse(doc, text);
    if (!parsed || !doc.IsObject()) {
        Log::Error("[SpriteAtlas] " + origin + " is not a sprite atlas: " +
                   (!parsed ? parsed.Message() : "not an object"));
        return nullptr;
    }
    return FromDocument(doc, name, origin);
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::FromDocument(const rapidjson::Value& doc, const std::string& name,
                                                       const std::string& origin) {
    std::string tag = StringField(doc, "tag");
    // An atlas without a tag is requested by its asset name. The sprites below carry the same tag.
    if (tag.empty()) tag = name;
    std::vector<std::shared_ptr<Sprite>> sprites;
    const rapidjson::Value* list = json::Member(doc, "sprites", json::FieldKind::Array);
    if (list && list->IsArray()) {
        for (const auto& s : list->GetArray()) {
            if (!s.IsObject() || StringField(s, "name").empty()) {
                Log::Error("[SpriteAtlas] " + origin + " has a sprite without a name");
                return nullptr;
            }
            // A null value stands in for absent members, so Number falls through to its defaults:
            // a rectangle and border of zeros and a centred pivot of 0.5, 0.5.
            static const rapidjson::Value none;
            const rapidjson::Value* rect = json::Member(s, "rect", json::FieldKind::Vec4);
            const rapidjson::Value* pivot = json::Member(s, "pivot", json::FieldKind::Vec2);
            const auto& r = rect ? *rect : none;
            const auto& p = pivot ? *pivot : none;
            sprites.push_back(std::make_shared<Sprite>(
                StringField(s, "name"), Sprite::Rect{Number(r, 0, 0), Number(r, 1, 0), Number(r, 2, 0), Number(r, 3, 0)},
                Number(p, 0, 0.5f), Number(p, 1, 0.5f), tag));
            auto border = s.FindMember("border");
            const auto& b = border != s.MemberEnd() ? border->value : none;
            sprites.back()->SetBorder({Number(b, 0, 0), Number(b, 1, 0), Number(b, 2, 0), Number(b, 3, 0)});
        }
    }
    // A size that is absent or not an integer reads as 0, which matters for the picture check
    // below.
    int width = IntField(doc, "width"), height = IntField(doc, "height");
    std::shared_ptr<Texture2D> picture;
    if (const std::string uri = StringField(doc, "image"); !uri.empty()) {
        // ReadPicture has already logged the reason, so the failure is only passed on.
        if (!(picture = ReadPicture(uri, origin))) return nullptr;
        // Without a size the picture's is the atlas's; sprite rectangles are in its pixels.
        if (width == 0 && height == 0) width = picture->width(), height = picture->height();
        // A size given in part is not filled in: width 256 without a height, with a 256x128
        // picture, compares 128 to 0 and is refused.
        if (picture->width() != width || picture->height() != height) {
            Log::Error("[SpriteAtlas] " + origin + ": \"image\" is " + std::to_string(picture->width()) + "x" +
                       std::to_string(picture->height()) + ", the atlas " + std::to_string(width) + "x" +
                       std::to_string(height));
            return nullptr;
        }
    }
    auto atlas = std::make_shared<SpriteAtlas>(name, tag, width, height, std::move(sprites));
    // Without a picture this stays null, and texture() makes the blank one when asked.
    atlas->texture_ = std::move(picture);
    return atlas;
}

// The exact name wins. Otherwise the last extension is dropped and the lookup repeated, so
// "coin.png" finds "coin" and "a.b.png" finds "a.b". A name whose only dot comes first, like
// ".png", is not shortened.
std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& name) const {
    auto it = byName_.find(name);
    if (it == byName_.end()) {
        auto dot = name.find_last_of('.');
        if (dot != std::string::npos && dot > 0) it = byName_.find(name.substr(0, dot));
    }
    return it == byName_.end() ? nullptr : sprites_[it->second];
}

// --- late binding -----------------------------------------------------------

std::optional<SpriteReference> SpriteReference::Parse(const std::string& text) {
    // Splitting at the last slash lets the first part contain slashes: "ui/icons/coin" gives
    // "ui/icons" and "coin". "coin", "/coin" and "ui/" have an empty or absent part and are
    // refused.
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == text.size()) return std::nullopt;
    return SpriteReference{text.substr(0, slash), text.substr(slash + 1)};
}

// The callback runs inside this call when the atlas is already bound or a handler delivers at
// once, and otherwise when Rebind gets the atlas. With no handler registered it is dropped and not
// queued.
void SpriteAtlasManager::RequestAtlas(const std::string& tag, Bound onBound) {
    auto& b = assets::Layer();
    if (auto atlas = GetBoundAtlas(tag)) {
        if (onBound) onBound(atlas);
        return;
    }
    if (atlasRequested.empty()) {
        Log::Error("[SpriteAtlasManager] no handler for the atlas request: " + tag);
        return;
    }
    // Every request asks again: a handler that could not deliver before may now.
    b.pendingAtlases[tag].push_back(std::move(onBound));
    // Bound weakly: the atlas lives while the asset store or a user holds it.
    atlasRequested.Invoke(tag, [tag](std::shared_ptr<SpriteAtlas> atlas) { Rebind(tag, atlas); });
}

std::shared_ptr<SpriteAtlas> SpriteAtlasManager::GetBoundAtlas(const std::string& tag) {
    auto& b = assets::Layer();
    auto it = b.boundAtlases.find(tag);
    if (it == b.boundAtlases.end()) return nullptr;
    auto atlas = it->second.lock();
    // The atlas has been freed since it was bound; its entry goes, so the next request asks the
    // handlers again.
    if (!atlas) b.boundAtlases.erase(it);
    return atlas;
}

void SpriteAtlasManager::Rebind(const std::string& tag, const std::shared_ptr<SpriteAtlas>& atlas) {
    auto& state = assets::Layer();
    // A null delivery changes nothing: the callbacks stay queued and the tag stays pending.
    if (!atlas) return;
    // Binding comes before the callbacks, so a callback that asks for this tag again is answered
    // directly.
    state.boundAtlases[tag] = atlas;
    auto waiting = state.pendingAtlases.find(tag);
    if (waiting == state.pendingAtlases.end()) return;
    // The queue is taken out and its entry erased before the first call, because a callback may
    // make requests that change pendingAtlases and would invalidate the iterator.
    auto callbacks = std::move(waiting->second);
    state.pendingAtlases.erase(waiting);
    for (auto& cb : callbacks)
        if (cb) cb(atlas);
}

// True from the first queued request until an atlas arrives for the tag, even if the queued
// callback is empty.
bool SpriteAtlasManager::IsPending(const std::string& tag) { return assets::Layer().pendingAtlases.count(tag) != 0; }

}  // namespace engine
