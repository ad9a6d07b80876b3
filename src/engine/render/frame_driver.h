#pragma once
// One frame, composed in the engine's order: cameras that render into
// textures, the scene through the screen cameras, the UI canvases, the debug
// overlays, then the gizmos. The same code draws a window's frames and the
// pictures of a headless run.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/render/frame_resources.h"
#include "engine/render/scene_pass.h"
#include "engine/texture.h"

struct SDL_Surface;

namespace engine::render {

// Draws the frame onto the renderer's current target of width x height pixels.
void ComposeFrame(FrameResources& resources, int width, int height, const DrawOptions& options);

// SDL's software renderer on an off-screen surface of the screen's size: no
// display needed. The surface holds RGBA bytes, top row first.
class OffscreenTarget final {
public:
    OffscreenTarget(int width, int height, std::string fontFile = TextPainter::kDefaultFont);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // False (one error line) when SDL could make neither surface nor renderer.
    bool ok() const { return resources_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    SDL_Surface* surface() const { return surface_; }
    FrameResources& resources() { return *resources_; }

    // Clears to opaque black and composes the frame.
    void Compose(const DrawOptions& options);
    // The frame as a texture (bottom row first), opaque as a screen is.
    Texture2D Pixels() const;

private:
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<FrameResources> resources_;
};

// The screen as the last composed frame shows it, for ScreenCapture and
// PixelReader::ScreenPixels; nothing while no run draws its frames.
std::optional<Texture2D> ComposedScreen();
// Who answers ComposedScreen: a run that draws sets it while it runs.
void SetScreenSource(std::function<Texture2D()> source);

}  // namespace engine::render
