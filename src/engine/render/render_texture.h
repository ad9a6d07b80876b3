#pragma once
// A render target: a colour buffer of width × height RGBA8 pixels (and a depth
// size kept for tools). A plain value shared by whoever holds it. Headless,
// rendering a camera into it fills it with the camera's clear colour.
#include <cstdint>
#include <memory>

#include "engine/texture.h"

namespace engine {

class RenderTexture final {
public:
    RenderTexture(int32_t width, int32_t height, int32_t depth = 0);

    int32_t width() const { return color_.width(); }
    int32_t height() const { return color_.height(); }
    int32_t depth() const { return depth_; }
    const Texture2D& colorBuffer() const { return color_; }
    Texture2D& colorBuffer() { return color_; }
    // Frees the pixels; the size stays and the next use makes them again.
    void Release();
    bool IsCreated() const { return created_; }
    void Create();

    // The target that ReadPixels reads; null is the screen.
    static std::shared_ptr<RenderTexture> active();
    static void SetActive(std::shared_ptr<RenderTexture> target);

private:
    Texture2D color_;
    int32_t depth_;
    bool created_ = true;
};

// Reading pixels back, as from the GPU.
class PixelReader final {
public:
    // Copies the rectangle (x, y, width, height) of the active target (the
    // screen when none is active: the main camera's clear colour, or opaque black
    // without a camera) into `into` at (destX, destY). Parts outside either are
    // left out.
    static void ReadPixels(Texture2D& into, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destX = 0,
                           int32_t destY = 0);
    // The screen as the last frame showed it (Screen::width × Screen::height).
    static Texture2D ScreenPixels();
};

}  // namespace engine
