/*
 * Composes a frame through the passes in a fixed order, each drawing over the one before.
 * OffscreenTarget runs that on a software renderer whose surface can be read back: Compose first,
 * then Pixels. A callback kept in the current Services answers ComposedScreen.
 */
#include "engine/render/frame_driver.h"

#include <cstring>

#include <SDL.h>

#include "engine/log.h"
#include "engine/render/canvas_pass.h"
#include "engine/render/debug_overlays.h"
#include "engine/services.h"

namespace engine::render {

namespace {
struct ScreenSourceState {
    std::function<Texture2D()> source;
};
}  // namespace

void ComposeFrame(FrameResources& res, int width, int height, const DrawOptions& options) {
    SDL_Renderer* r = res.renderer;
    // Remembered because the camera textures are drawn by switching the render target; the later
    // passes must land on the caller's.
    SDL_Texture* screen = SDL_GetRenderTarget(r);
    RenderCameraTargets(r, options);
    SDL_SetRenderTarget(r, screen);
    DrawSceneCameras(r, width, height, options);
    DrawCanvases(res, width, height);
    DrawDebugOverlays(res, width, height);
    DrawGizmos(r, width, height, options);
    res.textures.Sweep();
    res.text.EndFrame();
}

OffscreenTarget::OffscreenTarget(int width, int height, std::string fontFile)
    : width_(std::max(1, width)), height_(std::max(1, height)) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    // The renderer draws straight into the surface's memory, so the surface must outlive it; the
    // destructor frees them in that order.
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!renderer_) {
        Log::Error(std::string("[Render] cannot make an off-screen target: ") + SDL_GetError());
        return;
    }
    resources_ = std::make_unique<FrameResources>(renderer_, std::move(fontFile));
}

OffscreenTarget::~OffscreenTarget() {
    resources_.reset();  // its textures belong to the renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenTarget::Compose(const DrawOptions& options) {
    if (!ok()) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    ComposeFrame(*resources_, width_, height_, options);
    // SDL may queue draw calls; flushing puts them into the surface before Pixels reads it.
    SDL_RenderFlush(renderer_);
}

Texture2D OffscreenTarget::Pixels() const {
    Texture2D out(width_, height_);
    if (!surface_) return out;
    auto& px = out.Pixels();
    const auto* bytes = static_cast<const uint8_t*>(surface_->pixels);
    for (int y = 0; y < height_; ++y) {
        // Flips the rows: with height 3, surface row 0 goes to texture row 2.
        Color32* row = &px[size_t(height_ - 1 - y) * size_t(width_)];
        // Copied row by row because the surface's pitch may be larger than width times 4.
        std::memcpy(row, bytes + size_t(y) * size_t(surface_->pitch), size_t(width_) * 4);
        for (int x = 0; x < width_; ++x) row[x].a = 255;
    }
    return out;
}

std::optional<Texture2D> ComposedScreen() {
    const auto& source = Services::Current().Get<ScreenSourceState>().source;
    // An unset or empty source means there is no composed screen.
    if (!source) return std::nullopt;
    return source();
}

void SetScreenSource(std::function<Texture2D()> source) {
    Services::Current().Get<ScreenSourceState>().source = std::move(source);
}

}  // namespace engine::render
