#include "engine/render/render_texture.h"

#include <algorithm>
#include <optional>

#include "engine/render/camera.h"
#include "engine/render/frame_driver.h"
#include "engine/services.h"
#include "engine/settings.h"

namespace engine {

namespace {
struct ActiveTarget {
    std::shared_ptr<RenderTexture> texture;
};
std::shared_ptr<RenderTexture>& Active() { return Services::Current().Get<ActiveTarget>().texture; }
}  // namespace

// A negative size becomes 0 and 20000 becomes 16384.
RenderTexture::RenderTexture(int32_t width, int32_t height, int32_t depth)
    : color_(std::clamp(width, 0, 16384), std::clamp(height, 0, 16384)), depth_(depth) {}

void RenderTexture::Release() {
    if (!created_) return;
    const int w = color_.width(), h = color_.height();
    color_ = Texture2D(w, h);
    color_.Pixels() = {};
    // Emptying the vector can leave its capacity in place, so this asks for the memory back. Width
    // and height stay for Create to use.
    color_.Pixels().shrink_to_fit();
    created_ = false;
}

void RenderTexture::Create() {
    if (created_) return;
    // What was drawn before the release is not restored.
    color_ = Texture2D(color_.width(), color_.height());
    created_ = true;
}

std::shared_ptr<RenderTexture> RenderTexture::active() { return Active(); }
void RenderTexture::SetActive(std::shared_ptr<RenderTexture> target) { Active() = std::move(target); }

Texture2D PixelReader::ScreenPixels() {
    // A run that draws its frames has the real picture.
    if (auto composed = render::ComposedScreen()) return std::move(*composed);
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
    // A run that draws has the composed frame; otherwise the screen has one colour
    // headless and no full copy of it is needed.
    const std::optional<Texture2D> composed = active ? std::nullopt : render::ComposedScreen();
    const Camera* cam = active ? nullptr : Camera::main();
    const Color32 screenColor = cam ? cam->clearColor32() : Color32::Black();
    const int32_t srcW = active ? active->width() : composed ? composed->width() : Screen::width();
    const int32_t srcH = active ? active->height() : composed ? composed->height() : Screen::height();
    // Only the part inside both the source and the texture is visited (64-bit sums:
    // the corners come from scripts and may lie anywhere in 32 bits).
    const int64_t rowBegin = std::max<int64_t>({0, -int64_t(y), -int64_t(destY)});
    const int64_t rowEnd = std::min<int64_t>({height, int64_t(srcH) - y, int64_t(into.height()) - destY});
    const int64_t colBegin = std::max<int64_t>({0, -int64_t(x), -int64_t(destX)});
    const int64_t colEnd = std::min<int64_t>({width, int64_t(srcW) - x, int64_t(into.width()) - destX});
    for (int64_t row = rowBegin; row < rowEnd; ++row) {
        const auto sy = int32_t(y + row), dy = int32_t(destY + row);
        for (int64_t col = colBegin; col < colEnd; ++col) {
            const auto sx = int32_t(x + col), dx = int32_t(destX + col);
            into.SetPixel(dx, dy,
                          active     ? active->colorBuffer().GetPixel(sx, sy)
                          : composed ? composed->GetPixel(sx, sy)
                                     : screenColor);
        }
    }
}

}  // namespace engine
