/*
 * Draws wrapped, aligned text with SDL_ttf, keeping opened fonts and rendered lines for reuse.
 * Draw clamps the size, has Wrap split the text, then fetches each line's texture through Line and
 * places it in the rectangle. EndFrame advances the frame counter that dates the cached lines, so
 * it belongs once after each frame's drawing. The renderer must outlive the painter, which owns
 * the line textures.
 */
#include "engine/render/text_painter.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/log.h"

namespace engine::render {

namespace {
constexpr uint64_t kKeepFrames = 120;  // a line scrolled out of view stays this long
constexpr int kMaxPixelSize = 512;

// How a line of the alignment sits: 0 left/top, 1 centre, 2 right/bottom.
int Column(ui::TextAnchor a) { return int(a) % 3; }
int Row(ui::TextAnchor a) { return int(a) / 3; }
}  // namespace

TextPainter::TextPainter(SDL_Renderer* renderer, std::string fontFile)
    : renderer_(renderer), fontFile_(std::move(fontFile)) {
    // TTF_Init is counted, so initialised_ records whether the destructor owes a matching
    // TTF_Quit.
    if (TTF_Init() != 0) {
        Log::Error(std::string("[Render] text cannot be drawn: ") + TTF_GetError());
        missing_ = true;
        return;
    }
    initialised_ = true;
    // Opening one size up front shows whether the file is usable, and the probe stays as the
    // cached font for size 16.
    if (TTF_Font* probe = TTF_OpenFont(fontFile_.c_str(), 16)) {
        fonts_[16] = probe;
    } else {
        Log::Error("[Render] the font " + fontFile_ + " is missing: text shows as placeholder boxes");
        missing_ = true;
    }
}

TextPainter::~TextPainter() {
    for (auto& [key, line] : lines_)
        if (line.texture) SDL_DestroyTexture(line.texture);
    // Fonts must be closed before TTF_Quit shuts the library down.
    for (auto& [size, font] : fonts_) TTF_CloseFont(font);
    if (initialised_) TTF_Quit();
}

TTF_Font* TextPainter::Font(int pixelSize) {
    if (missing_) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    auto it = fonts_.find(pixelSize);
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(fontFile_.c_str(), pixelSize);
    // A failed open is stored as null, so that size is not tried again.
    fonts_[pixelSize] = font;
    return font;
}

int TextPainter::Width(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    if (!font || s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

std::vector<std::string> TextPainter::Wrap(const std::string& text, int width, int pixelSize) {
    std::vector<std::string> out;
    TTF_Font* font = Font(pixelSize);
    size_t start = 0;
    // The <= lets empty text, or text ending in a newline, yield a final empty line: "a\n\nb"
    // gives "a", "" and "b". At the last paragraph end is text.size(), so start passes it and the
    // loop stops.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string paragraph = text.substr(start, end - start);
        // Words go on a line while it fits; a word wider than the line stands alone.
        std::string line;
        size_t i = 0;
        while (i < paragraph.size()) {
            size_t next = paragraph.find(' ', i);
            if (next == std::string::npos) next = paragraph.size();
            const std::string word = paragraph.substr(i, next - i);
            const std::string tried = line.empty() ? word : line + " " + word;
            // If "aa bb" fits but "aa bb cc" does not, "aa bb" is pushed and "cc" starts the next
            // line. Without a font nothing can be measured, so only newlines break the text.
            if (!line.empty() && font && Width(font, tried) > width) {
                out.push_back(line);
                line = word;
            } else {
                line = tried;
            }
            i = next + 1;
        }
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

SDL_Texture* TextPainter::Line(const std::string& s, int pixelSize, int* w, int* h) {
    std::string key = std::to_string(pixelSize);
    // The separator keeps size 1 with text "2x" apart from size 12 with text "x".
    key += '\n';
    key += s;
    auto it = lines_.find(key);
    if (it == lines_.end()) {
        CachedLine line;
        if (TTF_Font* font = Font(pixelSize)) {
            // White lets one texture serve every colour, since SDL's colour modulation multiplies
            // the pixels by the tint.
            if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255})) {
                line.texture = SDL_CreateTextureFromSurface(renderer_, surface);
                line.width = surface->w;
                line.height = surface->h;
                SDL_FreeSurface(surface);
                if (line.texture) SDL_SetTextureBlendMode(line.texture, SDL_BLENDMODE_BLEND);
            }
        }
        it = lines_.emplace(std::move(key), line).first;
    }
    // Hits and new entries are both stamped here, which keeps EndFrame from dropping a line still
    // in use. The returned texture stays owned by the cache.
    it->second.lastUsed = frame_;
    *w = it->second.width;
    *h = it->second.height;
    return it->second.texture;
}

void TextPainter::Draw(const std::string& text, const SDL_Rect& rect, float pixelSize, ui::TextAnchor alignment,
                       const glm::vec4& color) {
    if (text.empty() || rect.w <= 0 || rect.h <= 0) return;
    const int size = std::clamp(int(std::lround(pixelSize)), 1, kMaxPixelSize);
    // Clamping comes first because a value above 1 would wrap round in a Uint8; 0.5 becomes 128.
    const auto channel = [](float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    const std::vector<std::string> lines = Wrap(text, rect.w, size);
    TTF_Font* font = Font(size);
    // Without a font the line height is about 1.25 times the size, so 16 gives 20.
    const int lineHeight = font ? TTF_FontLineSkip(font) : size + size / 4;
    const int total = lineHeight * int(lines.size());
    int y = rect.y;
    // Three lines of 20 in a rectangle 100 high start 20 below its top. Text taller than the
    // rectangle gives a negative offset and sticks out equally at both ends.
    if (Row(alignment) == 1) y = rect.y + (rect.h - total) / 2;
    if (Row(alignment) == 2) y = rect.y + rect.h - total;
    for (const std::string& s : lines) {
        if (!s.empty()) {
            int w = 0, h = 0;
            SDL_Texture* texture = font ? Line(s, size, &w, &h) : nullptr;
            if (!texture) {  // no font: a box where the line would be, in the label's colour
                w = std::min(rect.w, int(s.size()) * size / 2);
                h = lineHeight;
            }
            int x = rect.x;
            if (Column(alignment) == 1) x = rect.x + (rect.w - w) / 2;
            if (Column(alignment) == 2) x = rect.x + rect.w - w;
            const SDL_Rect to{x, y, w, h};
            if (texture) {
                // The tint stays on the cached texture, so it is set before every copy; another
                // label may have drawn the same line in a different colour.
                SDL_SetTextureColorMod(texture, channel(color.r), channel(color.g), channel(color.b));
                SDL_SetTextureAlphaMod(texture, channel(color.a));
                SDL_RenderCopy(renderer_, texture, nullptr, &to);
            } else {
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(renderer_, 255, 0, 255, channel(color.a));
                SDL_RenderDrawRect(renderer_, &to);
                SDL_RenderDrawLine(renderer_, to.x, to.y, to.x + to.w - 1, to.y + to.h - 1);
            }
        }
        y += lineHeight;
    }
}

void TextPainter::EndFrame() {
    ++frame_;
    for (auto it = lines_.begin(); it != lines_.end();) {
        // A line last drawn when frame_ was 10 is kept through 130 and dropped at 131.
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = lines_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::render
