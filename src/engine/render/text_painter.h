#pragma once
// Text labels drawn with SDL2_ttf: a font per pixel size, words wrapped to the
// rectangle's width, lines placed by the label's alignment. Each line is
// rendered once in white and tinted when drawn; lines unused for a while are
// dropped. Without the font file every line is a visible placeholder box and
// one log line says which file is missing.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/text_anchor.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
typedef struct _TTF_Font TTF_Font;

namespace engine::render {

class TextPainter final {
public:
    // The font every label uses unless told otherwise (fonts-dejavu-core).
    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    TextPainter(SDL_Renderer* renderer, std::string fontFile = kDefaultFont);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // Draws `text` inside the rectangle (SDL pixels, top-left origin) at `pixelSize`,
    // colour 0..1 RGBA (alpha already multiplied by the groups above).
    void Draw(const std::string& text, const SDL_Rect& rect, float pixelSize, ui::TextAnchor alignment,
              const glm::vec4& color);
    // The lines `text` wraps into at that width (for tests and layout).
    std::vector<std::string> Wrap(const std::string& text, int width, int pixelSize);
    bool fontLoaded() const { return !missing_; }
    // Forgets lines not drawn in the last few frames.
    void EndFrame();

private:
    TTF_Font* Font(int pixelSize);
    int Width(TTF_Font* font, const std::string& s);
    SDL_Texture* Line(const std::string& s, int pixelSize, int* w, int* h);

    struct CachedLine {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    std::string fontFile_;
    bool missing_ = false;
    bool initialised_ = false;
    std::map<int, TTF_Font*> fonts_;
    std::unordered_map<std::string, CachedLine> lines_;  // key: size, '\n', text
    uint64_t frame_ = 0;
};

}  // namespace engine::render
