/*
 * Turns engine textures into SDL textures for drawing, and SDL's picture back into engine pixels.
 * Get looks a texture up by address and uploads it on first request, so later requests during the
 * object's life reuse that result. Both directions reverse the row order, because engine textures
 * store the bottom row first and SDL the top row. The renderer must outlive the object, whose
 * destructor frees the uploads.
 */
#include "engine/render/scene_textures.h"

#include <algorithm>
#include <string>

#include <SDL.h>

#include "engine/log.h"

namespace engine::render {

SceneTextures::~SceneTextures() {
    for (auto& [source, texture] : uploaded_) SDL_DestroyTexture(texture);
}

SDL_Texture* SceneTextures::Get(const Texture2D& source) {
    // Null results are stored too, so a refused texture is logged once rather than at every draw.
    if (auto it = uploaded_.find(&source); it != uploaded_.end()) return it->second;
    SDL_Texture* texture = nullptr;
    const int w = source.width(), h = source.height();
    if (w > 0 && h > 0) {
        texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!texture) {
            Log::Error(std::string("[Render] a texture of ") + std::to_string(w) + " x " + std::to_string(h) +
                       " could not be made: " + SDL_GetError());
        } else {
            std::vector<Color32> topDown(size_t(w) * size_t(h));
            // With h = 4, source row 0 lands in row 3 and row 3 in row 0.
            for (int y = 0; y < h; ++y)
                std::copy_n(source.Pixels().begin() + ptrdiff_t(size_t(y) * size_t(w)), w,
                            topDown.begin() + ptrdiff_t(size_t(h - 1 - y) * size_t(w)));
            SDL_UpdateTexture(texture, nullptr, topDown.data(), w * int(sizeof(Color32)));
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        }
    }
    uploaded_.emplace(&source, texture);
    return texture;
}

const Texture2D& SceneTextures::Placeholder() {
    static const Texture2D placeholder = [] {
        Texture2D t(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                t.SetPixel(x, y, ((x / 4) + (y / 4)) % 2 ? Color32{255, 0, 255, 255} : Color32::Black());
        return t;
    }();
    return placeholder;
}

bool ReadTarget(SDL_Renderer* renderer, Texture2D& into) {
    const int w = into.width(), h = into.height();
    if (w <= 0 || h <= 0) return false;
    // The caller sizes `into` to match the target beforehand, since its width sets the pitch and
    // its area the buffer SDL fills.
    std::vector<Color32> topDown(size_t(w) * size_t(h));
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, topDown.data(), w * int(sizeof(Color32))) !=
        0) {
        Log::Error(std::string("[Render] reading the picture back failed: ") + SDL_GetError());
        return false;
    }
    for (int y = 0; y < h; ++y)
        std::copy_n(topDown.begin() + ptrdiff_t(size_t(h - 1 - y) * size_t(w)), w,
                    into.Pixels().begin() + ptrdiff_t(size_t(y) * size_t(w)));
    return true;
}

}  // namespace engine::render
