/*
 * Draws the active root canvases with SDL by walking each object tree, parents before children.
 * Walk passes alpha and the clip rectangle down, turns each RectTransform into SDL pixels and
 * hands it to the drawing method for each component. Those methods end in Fill, Copy, the text
 * painter or a placeholder. One Pass serves all canvases of a call, so it carries the current
 * scale and the last clip set on the renderer.
 */
#include "engine/render/canvas_pass.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <SDL.h>

#include "engine/events/ui_raycast.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/frame_resources.h"
#include "engine/render/placeholder.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace engine::render {

namespace {

Uint8 Channel(float v) { return Uint8(std::lround(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 255.0f)); }

struct Pass {
    Pass(FrameResources& r, int h) : res(r), height(h) {}
    FrameResources& res;
    int height;
    float scale = 1.0f;  // screen pixels per canvas unit of the canvas being drawn
    std::optional<SDL_Rect> clipSet;
    // False until the first Clip call, which must reach the renderer because its earlier clip is
    // not known here.
    bool clipKnown = false;

    // Screen rectangle (lower-left origin) to SDL's pixels (top-left origin).
    SDL_Rect ToSdl(const Rect& r) const {
        // Both edges are rounded rather than the width, so neighbours sharing an edge leave no
        // gap: x 10.4 with width 10.4 covers 10 to 21, and a rectangle starting at 20.8 begins at
        // 21.
        const int x0 = int(std::lround(r.x)), x1 = int(std::lround(r.x + r.width));
        // The top edge in SDL is the upper edge here: with height 100, y 10 and height 20 give
        // rows 70 to 90.
        const int y0 = int(std::lround(float(height) - (r.y + r.height))), y1 = int(std::lround(float(height) - r.y));
        return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    }

    // Skips the SDL call when the clip is unchanged; no value means no clipping. This relies on
    // clip changes during the walk going through here, or the remembered value would no longer
    // match the renderer.
    void Clip(const std::optional<SDL_Rect>& clip) {
        const bool same =
            clipKnown && clip.has_value() == clipSet.has_value() && (!clip || SDL_RectEquals(&*clip, &*clipSet));
        if (same) return;
        SDL_RenderSetClipRect(res.renderer, clip ? &*clip : nullptr);
        clipSet = clip;
        clipKnown = true;
    }

    void Fill(const SDL_Rect& r, const glm::vec4& color) {
        if (r.w <= 0 || r.h <= 0 || color.a <= 0.0f) return;
        SDL_SetRenderDrawBlendMode(res.renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(res.renderer, Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a));
        SDL_RenderFillRect(res.renderer, &r);
    }

    void Copy(SDL_Texture* t, const SDL_Rect& src, const SDL_Rect& dst, const glm::vec4& color) {
        if (dst.w <= 0 || dst.h <= 0 || src.w <= 0 || src.h <= 0) return;
        // Colour and alpha modulation stay on the texture after a draw, so both are set before
        // every copy; otherwise one image's tint would carry over to the next image from the same
        // atlas.
        SDL_SetTextureColorMod(t, Channel(color.r), Channel(color.g), Channel(color.b));
        SDL_SetTextureAlphaMod(t, Channel(color.a));
        SDL_RenderCopy(res.renderer, t, &src, &dst);
    }

    void Missing(const SDL_Rect& r, const std::string& what, float alpha) {
        // insert reports true only for a new name, so the error is logged once while the
        // placeholder is drawn each time.
        if (res.missingLogged.insert(what).second)
            Log::Error("[Render] " + what + " is missing: drawn as a placeholder");
        DrawPlaceholder(res.renderer, r, alpha);
    }

    // Nine parts: the corners keep their size, the edges stretch one way, the middle both.
    void Sliced(SDL_Texture* t, const SDL_Rect& src, const Sprite::Border& b, const SDL_Rect& dst,
                const glm::vec4& color) {
        const int sl = int(b.left), sr = int(b.right), st = int(b.top), sb = int(b.bottom);
        // The borders shrink together when the rectangle is smaller than they are.
        const float fx = sl + sr > dst.w && sl + sr > 0 ? float(dst.w) / float(sl + sr) : 1.0f;
        const float fy = st + sb > dst.h && st + sb > 0 ? float(dst.h) / float(st + sb) : 1.0f;
        // Source borders of 20 and 20 in a 30 pixel wide target give fx = 0.75, so both corners
        // become 15 wide and the middle column 0, which Copy skips.
        const int dl = int(float(sl) * fx), dr = int(float(sr) * fx), dt = int(float(st) * fy),
                  db = int(float(sb) * fy);
        // Four cut positions per axis bound three cells. The source cuts use the full borders and
        // the target cuts the shrunken ones, so a corner scales down instead of losing part of its
        // picture.
        const int sx[4] = {src.x, src.x + sl, src.x + src.w - sr, src.x + src.w};
        const int sy[4] = {src.y, src.y + st, src.y + src.h - sb, src.y + src.h};
        const int dx[4] = {dst.x, dst.x + dl, dst.x + dst.w - dr, dst.x + dst.w};
        const int dy[4] = {dst.y, dst.y + dt, dst.y + dst.h - db, dst.y + dst.h};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                Copy(t, {sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]},
                     {dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]}, color);
    }

    // Tries the cases in order: no sprite, no atlas, no usable picture, then sliced, filled or
    // simple. The image's own alpha is multiplied by the alpha inherited from its groups.
    void DrawImage(const ui::Image& image, const SDL_Rect& dst, float alpha) {
        glm::vec4 color = image.color;
        color.a *= alpha;
        const std::shared_ptr<Sprite>& sprite = image.sprite;
        if (!sprite) {
            if (!image.requestedSprite().empty()) return Missing(dst, "the sprite " + image.requestedSprite(), alpha);
            return Fill(dst, color);  // no sprite asked for: a plain tinted rectangle
        }
        const auto atlas = SpriteAtlasManager::GetBoundAtlas(sprite->atlasTag());
        if (!atlas) return Missing(dst, "the atlas " + sprite->atlasTag(), alpha);
        const TextureCache::Entry entry = res.textures.Get(atlas->texture());
        // An atlas described without its picture: the sprite's place in its tint.
        if (!entry.texture || entry.blank) return Fill(Filled(image, dst), color);
        const Sprite::Rect& r = sprite->rect();
        // Sprite rectangles count from the bottom of the atlas and SDL from the top: in an atlas
        // 256 high, a sprite at y 200 with height 40 starts at row 16.
        const SDL_Rect src{int(r.x), atlas->height() - int(r.y + r.height), int(r.width), int(r.height)};
        if (image.type == ui::Image::Type::Sliced) return Sliced(entry.texture, src, sprite->border(), dst, color);
        SDL_Rect to = dst;
        if (image.preserveAspect && src.w > 0 && src.h > 0) {
            // The smaller ratio fits the whole sprite inside: 100x50 in 200x200 gives k = 2, so
            // 200x100, centred with 50 pixels above and below. Sliced images have returned before
            // this.
            const float k = std::min(float(dst.w) / float(src.w), float(dst.h) / float(src.h));
            to.w = int(float(src.w) * k);
            to.h = int(float(src.h) * k);
            to.x = dst.x + (dst.w - to.w) / 2;
            to.y = dst.y + (dst.h - to.h) / 2;
        }
        if (image.type == ui::Image::Type::Filled) {
            const SDL_Rect filled = Filled(image, to);
            // The source is cut by the same fraction as the target, so the picture is revealed
            // rather than squeezed: at 0.25 a 64 pixel wide sprite supplies its left 16 pixels.
            const SDL_Rect part{src.x, src.y, int(float(src.w) * image.fillAmount), src.h};
            return Copy(entry.texture, part, filled, color);
        }
        Copy(entry.texture, src, to, color);
    }

    // A filled image shows its left part, as far as fillAmount goes.
    static SDL_Rect Filled(const ui::Image& image, SDL_Rect r) {
        if (image.type == ui::Image::Type::Filled) r.w = int(std::lround(float(r.w) * image.fillAmount));
        return r;
    }

    void DrawRawImage(const ui::RawImage& image, const SDL_Rect& dst, float alpha) {
        glm::vec4 color = image.color;
        color.a *= alpha;
        const TextureCache::Entry entry = res.textures.Get(image.texture);
        if (!entry.texture || entry.blank) return Fill(dst, color);
        const float w = float(image.texture->width()), h = float(image.texture->height());
        const Rect uv = image.uvRect;
        // V runs upward while texture rows run downward, hence the flip: y 0 with height 0.5 on a
        // 100 pixel high texture reads from row 50, the lower half.
        const SDL_Rect src{int(std::lround(uv.x * w)), int(std::lround((1.0f - uv.y - uv.height) * h)),
                           int(std::lround(uv.width * w)), int(std::lround(uv.height * h))};
        Copy(entry.texture, src, dst, color);
    }

    void DrawText(const ui::TextLabel& label, const SDL_Rect& dst, float alpha) {
        glm::vec4 color = label.color;
        color.a *= alpha;
        if (color.a <= 0.0f) return;
        // The rectangle is already in screen pixels but the font size is in canvas units, so only
        // the size needs the scale.
        res.text.Draw(label.parsedText(), dst, label.fontSize * scale, label.alignment, color);
    }

    void DrawScrollbar(const ui::Scrollbar& bar, const SDL_Rect& track, float alpha) {
        using D = ui::Scrollbar::Direction;
        const bool vertical = bar.direction == D::BottomToTop || bar.direction == D::TopToBottom;
        const float size = std::clamp(bar.size(), 0.0f, 1.0f);
        // SDL's y runs down: bottom-to-top starts at the far end of the track.
        const bool fromFar = bar.direction == D::RightToLeft || bar.direction == D::BottomToTop;
        // The handle travels only over the part of the track it does not fill. With size 0.25 on a
        // 200 pixel track, value 1 starts at 150 and ends at 200; from the far end, value 1 starts
        // at 0.
        const float start = (fromFar ? 1.0f - bar.value() : bar.value()) * (1.0f - size);
        SDL_Rect handle = track;
        if (vertical) {
            handle.y = track.y + int(std::lround(start * float(track.h)));
            // At least one pixel, so a handle of size 0 can still be seen.
            handle.h = std::max(1, int(std::lround(size * float(track.h))));
        } else {
            handle.x = track.x + int(std::lround(start * float(track.w)));
            handle.w = std::max(1, int(std::lround(size * float(track.w))));
        }
        Fill(handle, {0.85f, 0.85f, 0.85f, 0.9f * alpha});
    }

    // Recognised by object name. Without a Toggle above it, a "Checkmark" is drawn like any other
    // object; when hidden, Walk drops its children too.
    static bool HiddenCheckmark(GameObject& go) {
        if (go.name() != "Checkmark") return false;
        const ui::Toggle* toggle = go.GetComponentInParent<ui::Toggle>();
        return toggle && !toggle->isOn();
    }

    // Alpha and clip are passed by value, so changes made here reach the children but not the
    // siblings.
    void Walk(GameObject* go, float alpha, std::optional<SDL_Rect> clip) {
        if (!go || go->IsDestroyed() || !go->activeInHierarchy() || HiddenCheckmark(*go)) return;
        // Nested groups multiply: 0.5 inside 0.5 gives 0.25, or 0.5 if the inner one ignores its
        // parents.
        if (auto* group = go->GetComponent<ui::CanvasGroup>(); group && group->enabled())
            alpha = (group->ignoreParentGroups ? 1.0f : alpha) * std::clamp(group->alpha, 0.0f, 1.0f);
        auto* rect = go->GetComponent<ui::RectTransform>();
        // At alpha 0 nothing is drawn here, but the children are still visited, since a group
        // below may ignore its parents and be visible.
        if (rect && alpha > 0.0f) {
            const SDL_Rect r = ToSdl(UIRaycast::ScreenRect(*rect));
            Clip(clip);
            for (Component* c : go->GetComponents<Component>()) {
                if (!c->enabled()) continue;
                if (auto* image = dynamic_cast<ui::Image*>(c)) DrawImage(*image, r, alpha);
                else if (auto* raw = dynamic_cast<ui::RawImage*>(c))
                    DrawRawImage(*raw, r, alpha);
                else if (auto* label = dynamic_cast<ui::TextLabel*>(c))
                    DrawText(*label, r, alpha);
                else if (auto* bar = dynamic_cast<ui::Scrollbar*>(c))
                    DrawScrollbar(*bar, r, alpha);
            }
            // Applied after the object's own components, so a mask cuts its children and not its
            // own graphic. Nested masks can only narrow the clip.
            if (auto* mask = go->GetComponent<ui::RectMask2D>(); mask && mask->enabled()) {
                SDL_Rect inside = r;
                // Without overlap the clip becomes empty, which ends the walk of this branch
                // below.
                if (clip && !SDL_IntersectRect(&*clip, &r, &inside)) inside = SDL_Rect{0, 0, 0, 0};
                clip = inside;
            }
        }
        if (clip && (clip->w <= 0 || clip->h <= 0)) return;  // everything below is clipped away
        Transform& t = go->transform();
        for (int32_t i = 0; i < t.childCount(); ++i) Walk(t.GetChild(i)->gameObject(), alpha, clip);
    }
};

}  // namespace

void DrawCanvases(FrameResources& resources, int, int height) {
    Pass pass(resources, height);
    for (ui::Canvas* canvas : ui::Canvas::ActiveRootCanvases()) {
        pass.scale = canvas->scaleFactor();
        pass.Walk(canvas->gameObject(), 1.0f, std::nullopt);
    }
    // Removes the last mask's clip, which would otherwise cut whatever is drawn next on this
    // renderer.
    SDL_RenderSetClipRect(resources.renderer, nullptr);
}

}  // namespace engine::render
