/*
 * Draws the scene's renderers through its cameras, onto the current SDL target or into render
 * textures. DrawCamera does the work for each camera: it clips to the viewport, clears, drops
 * hidden and culled renderers, sorts the rest and hands them to a SceneGeometry by type. Cameras
 * without a target texture go through DrawSceneCameras; those with one go through
 * RenderCameraTargets, or DrawCameraOffscreen with its own software renderer, and are read back
 * into the texture. The drawing flag and the set of reported sprites live in the current Services.
 */
#include "engine/render/scene_pass.h"

#include <algorithm>
#include <set>
#include <vector>

#include <SDL.h>

#include "engine/fx/line_renderer.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/sprite_renderer.h"
#include "engine/fx/trail_renderer.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/camera.h"
#include "engine/render/gizmos.h"
#include "engine/render/scene_drawing.h"
#include "engine/render/scene_geometry.h"
#include "engine/render/scene_textures.h"
#include "engine/render/scene_view.h"
#include "engine/services.h"
#include "engine/transform.h"

namespace engine::render {

namespace {

struct DrawingState {
    bool on = false;
    // Sprite renderers already reported for a missing picture: one line each.
    std::set<const SpriteRenderer*> reportedMissing;
};
DrawingState& State() { return Services::Current().Get<DrawingState>(); }

// One thing to draw, with what orders it.
struct Item {
    int32_t sortingOrder = 0;
    float depth = 0.0f;   // camera-space distance; farther draws first
    size_t sequence = 0;  // scene order breaks ties
    const Renderer* renderer = nullptr;
};

// Collects in scene order, root by root, which later settles ties between renderers of equal order
// and depth.
std::vector<Renderer*> SceneRenderers() {
    std::vector<Renderer*> out;
    for (GameObject* root : SceneRoots()) {
        auto found = root->GetComponentsInChildren<Renderer>();
        out.insert(out.end(), found.begin(), found.end());
    }
    return out;
}

bool Culled(const Camera& camera, const GameObject& go) {
    const int32_t layer = go.layer();
    // The mask has 32 bits; a layer outside them is culled, and shifting by it would be undefined.
    if (layer < 0 || layer > 31) return true;
    // The shift binds tighter than the &: with mask 5, layers 0 and 2 are drawn and layer 1 is
    // culled. The unsigned cast keeps bit 31 an ordinary bit.
    return (uint32_t(camera.cullingMask) >> uint32_t(layer) & 1u) == 0;
}

// A line sorts by the mean depth of its points, since they may lie far from its object: points at
// 4 and 8 sort at 6. Other renderers sort by their object's position, or at 0 without a transform.
float DepthOf(const SceneView& view, const Renderer& r) {
    if (const auto* line = dynamic_cast<const LineRenderer*>(&r)) {
        const auto& points = line->positions();
        if (points.empty()) return 0.0f;
        const Transform* t = line->transform();
        float sum = 0.0f;
        for (const glm::vec3& p : points) sum += view.ToCamera(line->useWorldSpace || !t ? p : t->TransformPoint(p)).z;
        return sum / float(points.size());
    }
    const Transform* t = r.transform();
    return t ? view.ToCamera(t->position()).z : 0.0f;
}

// The picture of a sprite renderer and its part of it; the placeholder, with
// one line, when it has none.
const Texture2D* SpritePicture(const SpriteRenderer& s, glm::vec4& uv) {
    // The whole picture, which stays in force for a plain texture and for the placeholder.
    uv = {0.0f, 0.0f, 1.0f, 1.0f};
    if (s.sprite) {
        // A sprite whose atlas is not bound or is empty falls through to the renderer's own
        // texture, and only then to the placeholder.
        if (auto atlas = SpriteAtlasManager::GetBoundAtlas(s.sprite->atlasTag());
            atlas && atlas->width() > 0 && atlas->height() > 0) {
            const auto& r = s.sprite->rect();
            const float w = float(atlas->width()), h = float(atlas->height());
            // The rectangle counts y from the bottom while v counts from the top, so v is turned
            // over: in an atlas 100 high, y 10 and height 30 give v from 0.6 to 0.9.
            uv = {r.x / w, 1.0f - (r.y + r.height) / h, (r.x + r.width) / w, 1.0f - r.y / h};
            return atlas->texture().get();
        }
    }
    if (s.texture && s.texture->width() > 0 && s.texture->height() > 0) return s.texture.get();
    // The insert succeeds only the first time for this address, which keeps a missing picture from
    // logging a line every frame.
    if (State().reportedMissing.insert(&s).second) {
        const std::string what =
            s.sprite ? "sprite '" + s.sprite->GetName() + "' has no bound atlas '" + s.sprite->atlasTag() + "'"
                     : std::string("no sprite or texture");
        Log::Error("[SpriteRenderer] " + (s.gameObject() ? s.gameObject()->name() : std::string("?")) + ": " + what +
                   "; drawing a placeholder");
    }
    return &SceneTextures::Placeholder();
}

void Clear(SDL_Renderer* renderer, const Camera& camera, const PixelRect& area) {
    // With other clear flags the pixels already there stay, so a camera can draw over an earlier
    // one.
    if (camera.clearFlags != Camera::ClearFlags::Skybox && camera.clearFlags != Camera::ClearFlags::SolidColor) return;
    const Color32 c = camera.clearColor32();
    // Without blending the clear colour replaces the old pixels, alpha included; blended, a
    // translucent colour would let them show through.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    const SDL_Rect r{area.x, area.y, area.w, area.h};
    SDL_RenderFillRect(renderer, &r);
}

// The camera's picture onto the renderer's current target of width x height.
void DrawCamera(SDL_Renderer* renderer, SceneTextures& textures, const Camera& camera, int width, int height,
                const std::vector<Renderer*>& renderers) {
    const SceneView view(camera, width, height);
    const PixelRect& area = view.viewport();
    // Leaves before the clip is touched, so there is nothing to restore.
    if (area.w <= 0 || area.h <= 0) return;
    SDL_Rect previousClip;
    // The rectangle alone cannot tell whether clipping was on, so both are kept; at the end a null
    // rectangle switches clipping off again.
    const bool clipped = SDL_RenderIsClipEnabled(renderer);
    SDL_RenderGetClipRect(renderer, &previousClip);
    const SDL_Rect clip{area.x, area.y, area.w, area.h};
    SDL_RenderSetClipRect(renderer, &clip);
    Clear(renderer, camera, area);

    std::vector<Item> items;
    items.reserve(renderers.size());
    for (size_t i = 0; i < renderers.size(); ++i) {
        const Renderer* r = renderers[i];
        if (!r->isVisible() || Culled(camera, *r->gameObject())) continue;
        items.push_back({r->sortingOrder(), DepthOf(view, *r), i, r});
    }
    // Lower sorting order comes first and, within it, greater depth, so later items cover earlier
    // ones. Being stable, the sort leaves equal items in scene order.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.depth > b.depth;
    });

    {
        // The inner block matters: its end destroys the geometry, which sends the last batch while
        // the camera's clip still holds.
        SceneGeometry geometry(renderer, textures);
        for (const Item& item : items) {
            if (const auto* particles = dynamic_cast<const ParticleSystemRenderer*>(item.renderer)) {
                if (const auto* system = particles->GetComponent<ParticleSystem>())
                    geometry.Particles(view, *system, particles->texture.get());
            } else if (const auto* line = dynamic_cast<const LineRenderer*>(item.renderer)) {
                geometry.Line(view, *line);
            } else if (const auto* trail = dynamic_cast<const TrailRenderer*>(item.renderer)) {
                geometry.Trail(view, *trail);
            } else if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(item.renderer)) {
                glm::vec4 uv;
                const Texture2D* picture = SpritePicture(*sprite, uv);
                geometry.Sprite(view, *sprite, picture, uv);
            }
        }
    }
    SDL_RenderSetClipRect(renderer, clipped ? &previousClip : nullptr);
}

void DrawInto(SDL_Renderer* renderer, const Camera& camera, RenderTexture& target) {
    // Local to this call, so the textures made for this renderer are let go before the caller
    // destroys it.
    SceneTextures textures(renderer);
    DrawCamera(renderer, textures, camera, target.width(), target.height(), SceneRenderers());
    // A released target keeps its size but has no pixels; they must exist before the read-back
    // writes to them.
    target.Create();
    ReadTarget(renderer, target.colorBuffer());
}

}  // namespace

void SetSceneDrawing(bool on) { State().on = on; }
bool SceneDrawingOn() {
    // Only looks the state up; when there is none yet, drawing counts as off.
    const DrawingState* s = Services::Current().Find<DrawingState>();
    return s && s->on;
}

void DrawCameraOffscreen(const Camera& camera, RenderTexture& target) {
    if (target.width() <= 0 || target.height() <= 0) return;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, target.width(), target.height(), 32, SDL_PIXELFORMAT_RGBA32);
    // A failed surface ends in the same error branch as a failed renderer.
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        Log::Error(std::string("[Render] no software renderer for a camera target: ") + SDL_GetError());
    } else {
        DrawInto(renderer, camera, target);
        // The renderer draws into the surface, so it must go first.
        SDL_DestroyRenderer(renderer);
    }
    if (surface) SDL_FreeSurface(surface);
}

// A run that draws its cameras draws what scripts render too (Camera::Render).
void DrawSceneCameras(SDL_Renderer* renderer, int width, int height, const DrawOptions&) {
    State().on = true;
    // Gathered once and shared by all cameras in this call; each camera does its own culling and
    // sorting.
    const auto renderers = SceneRenderers();
    SceneTextures textures(renderer);
    for (Camera* camera : Camera::allCameras())
        if (!camera->targetTexture) DrawCamera(renderer, textures, *camera, width, height, renderers);
}

void RenderCameraTargets(SDL_Renderer* renderer, const DrawOptions&) {
    State().on = true;
    // Each camera below switches the render target; the caller's is put back at the end so that
    // later drawing lands where it expects.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    for (Camera* camera : Camera::allCameras()) {
        auto& target = camera->targetTexture;
        if (!target || target->width() <= 0 || target->height() <= 0) continue;
        SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                                 target->width(), target->height());
        if (!texture) {
            Log::Error(std::string("[Render] no target for a camera texture: ") + SDL_GetError());
            // One camera's failure leaves its texture as it was and the other cameras still draw.
            continue;
        }
        SDL_SetRenderTarget(renderer, texture);
        // Draws and reads back while the texture is still the render target; after that the pixels
        // are in the camera's own buffer and the SDL texture can go.
        DrawInto(renderer, *camera, *target);
        SDL_DestroyTexture(texture);
    }
    SDL_SetRenderTarget(renderer, previous);
}

}  // namespace engine::render
