/*
 * Fills a rectangle with 8-pixel checker cells blended at the given opacity, then outlines it; an
 * empty rectangle draws nothing.
 */
#include "engine/render/placeholder.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

namespace engine::render {

void DrawPlaceholder(SDL_Renderer* renderer, const SDL_Rect& rect, float alpha) {
    if (rect.w <= 0 || rect.h <= 0) return;
    const Uint8 a = Uint8(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    constexpr int kCell = 8;
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (int y = 0; y < rect.h; y += kCell)
        for (int x = 0; x < rect.w; x += kCell) {
            // Counted from the rectangle's own corner, so the pattern moves with it and starts
            // with magenta.
            const bool magenta = ((x / kCell) + (y / kCell)) % 2 == 0;
            SDL_SetRenderDrawColor(renderer, magenta ? 255 : 0, 0, magenta ? 255 : 0, a);
            // The last column and row are cut to fit: a width of 20 gives cells of 8, 8 and 4.
            const SDL_Rect cell{rect.x + x, rect.y + y, std::min(kCell, rect.w - x), std::min(kCell, rect.h - y)};
            SDL_RenderFillRect(renderer, &cell);
        }
    SDL_SetRenderDrawColor(renderer, 255, 0, 255, a);
    SDL_RenderDrawRect(renderer, &rect);
}

}  // namespace engine::render
