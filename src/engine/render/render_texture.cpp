#include "engine/render/render_texture.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/services.h"
#include "engine/settings.h"

namespace engine {

namespace {
struct ActiveTarget {
    std::shared_ptr<RenderTexture> texture;
};
std::shared_ptr<RenderTexture>& Active() { return Services::Current().Get<ActiveTarget>().texture; }
}  // namespace

RenderTexture::RenderTexture(int32_t width, int32_t height, int32_t depth)
    : color_(std::clamp(width, 0, 16384), std::clamp(height, 0, 16384)), depth_(depth) {}

void RenderTexture::Release() {
    if (!created_) return;
    const int w = color_.width(), h = color_.height();
    color_ = Texture2D(w, h);
    color_.Pixels() = {};
    color_.Pixels().shrink_to_fit();
    created_ = false;
}

void RenderTexture::Create() {
    if (created_) return;
    color_ = Texture2D(color_.width(), color_.height());
    created_ = true;
}

std::shared_ptr<RenderTexture> RenderTexture::active() { return Active(); }
void RenderTexture::SetActive(std::shared_ptr<RenderTexture> target) { Active() = std::move(target); }

Texture2D PixelReader::ScreenPixels() {
    Texture2D screen(Screen::width(), Screen::height());
    const Camera* cam = Camera::main();
    const Color32 c = cam ? cam->clearColor32() : Color32::Black();
    std::fill(screen.Pixels().begin(), screen.Pixels().end(), c);
    return screen;
}

void PixelReader::ReadPixels(Texture2D& into, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destX,
                             int32_t destY) {
    auto active = RenderTexture::active();
    if (active) active->Create();
    // The screen has one colour headless: no full copy of it is needed.
    const Camera* cam = active ? nullptr : Camera::main();
    const Color32 screenColor = cam ? cam->clearColor32() : Color32::Black();
    const int32_t srcW = active ? active->width() : Screen::width();
    const int32_t srcH = active ? active->height() : Screen::height();
    for (int32_t row = 0; row < height; ++row) {
        const int32_t sy = y + row, dy = destY + row;
        if (sy < 0 || sy >= srcH) continue;
        for (int32_t col = 0; col < width; ++col) {
            const int32_t sx = x + col, dx = destX + col;
            if (sx < 0 || sx >= srcW || !into.Contains(dx, dy)) continue;
            into.SetPixel(dx, dy, active ? active->colorBuffer().GetPixel(sx, sy) : screenColor);
        }
    }
}

}  // namespace engine
