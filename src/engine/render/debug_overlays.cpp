/*
 * Draws the host's overlay windows and then the debug panel over them. SetOverlaySource stores one
 * callback, and DrawDebugOverlays calls it every time it draws, so windows are rebuilt rather than
 * kept. Both parts fill blended rectangles and leave the text to the shared painter.
 */
#include "engine/render/debug_overlays.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "engine/debug_panel.h"
#include "engine/render/frame_resources.h"

namespace engine::render {

namespace {

OverlaySource& Source() {
    // Created on first use and shared by the whole process; a new source replaces the old one.
    static OverlaySource source;
    return source;
}

Uint8 Channel(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Overlay rectangles already run downward from the top, so there is no flip.
SDL_Rect ToSdl(const Rect& r) {
    return SDL_Rect{int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.width)),
                    int(std::lround(r.height))};
}

void Fill(SDL_Renderer* renderer, const SDL_Rect& r, const glm::vec4& c) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a));
    SDL_RenderFillRect(renderer, &r);
}

// The option page down the right side: one line per entry, "name: value" under its category.
void DrawDebugPanel(FrameResources& res, int width, int height) {
    const auto& options = DebugPanel::options();
    if (options.empty()) return;
    // Text grows with the screen but not below 14 pixels: a height of 1080 gives 18, and rows of
    // 23.
    const float line = std::max(14.0f, float(height) / 60.0f);
    const int panelWidth = std::max(160, width / 3);
    std::vector<std::string> rows;
    std::string category;
    for (const auto& o : options) {
        // A heading appears whenever the category differs from the previous entry's, so entries of
        // one category must be adjacent to share one.
        if (o.category != category) rows.push_back("[" + (category = o.category) + "]");
        rows.push_back(o.kind == DebugPanel::Kind::Function ? "> " + o.name : o.name + ": " + o.value);
    }
    const int rowHeight = int(line * 1.3f);
    // The extra row is padding, half of it above the first line.
    const SDL_Rect panel{width - panelWidth, 0, panelWidth, std::min(height, rowHeight * int(rows.size() + 1))};
    Fill(res.renderer, panel, {0.1f, 0.1f, 0.12f, 0.85f});
    int y = rowHeight / 2;
    for (const std::string& row : rows) {
        res.text.Draw(row, SDL_Rect{panel.x + 8, y, panelWidth - 16, rowHeight}, line, ui::TextAnchor::MiddleLeft,
                      glm::vec4(1.0f));
        y += rowHeight;
    }
}

}  // namespace

void SetOverlaySource(OverlaySource source) { Source() = std::move(source); }

void DrawDebugOverlays(FrameResources& res, int width, int height) {
    // An empty function tests false, so without a source only the panel is drawn.
    if (const OverlaySource& source = Source()) {
        for (const OverlayWindow& w : source()) {
            const SDL_Rect r = ToSdl(w.rect);
            // A GUI window: a dark frame under the tint, the label over it.
            Fill(res.renderer, r, {0.15f, 0.15f, 0.15f, 0.8f * w.tint.a});
            Fill(res.renderer, r, w.tint);
            res.text.Draw(w.label, r, w.fontSize, w.alignment, w.textColor);
        }
    }
    DrawDebugPanel(res, width, height);
}

}  // namespace engine::render
