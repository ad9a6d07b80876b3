#include "engine/render/scene_pass.h"

#include <algorithm>
#include <vector>

#include <SDL.h>

#include "engine/render/camera.h"

namespace engine::render {

namespace {

void Clear(SDL_Renderer* renderer, const Camera& camera) {
    if (camera.clearFlags != Camera::ClearFlags::Skybox && camera.clearFlags != Camera::ClearFlags::SolidColor) return;
    const Color32 c = camera.clearColor32();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer);
}

// Copies the renderer's current target into the texture (bottom row first).
void ReadBack(SDL_Renderer* renderer, Texture2D& into) {
    const int w = into.width(), h = into.height();
    std::vector<Color32> rows(size_t(w) * size_t(h));
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, rows.data(), w * 4) != 0) return;
    for (int y = 0; y < h; ++y)
        std::copy_n(rows.begin() + ptrdiff_t(size_t(h - 1 - y) * size_t(w)), w,
                    into.Pixels().begin() + ptrdiff_t(size_t(y) * size_t(w)));
}

}  // namespace

void DrawSceneCameras(SDL_Renderer* renderer, int, int, const DrawOptions&) {
    for (Camera* camera : Camera::allCameras())
        if (!camera->targetTexture) Clear(renderer, *camera);
}

void RenderCameraTargets(SDL_Renderer* renderer, const DrawOptions&) {
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    for (Camera* camera : Camera::allCameras()) {
        auto& target = camera->targetTexture;
        if (!target || target->width() <= 0 || target->height() <= 0) continue;
        SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET,
                                                 target->width(), target->height());
        if (!texture) continue;
        SDL_SetRenderTarget(renderer, texture);
        Clear(renderer, *camera);
        target->Create();
        ReadBack(renderer, target->colorBuffer());
        SDL_DestroyTexture(texture);
    }
    SDL_SetRenderTarget(renderer, previous);
}

void DrawGizmos(SDL_Renderer*, int, int, const DrawOptions&) {}

}  // namespace engine::render
