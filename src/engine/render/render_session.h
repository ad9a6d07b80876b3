#pragma once
// A run that draws: after every frame it composes the frame off screen at the
// screen's size, shows it in the window and writes the pictures that are due.
// While it lives, ScreenCapture returns the composed frame.
#include <memory>
#include <optional>
#include <string>

#include "engine/render/render_options.h"

namespace engine::render {

class OffscreenTarget;
class SnapshotWriter;
class WindowHost;

class RenderSession final {
public:
    // Null with one error line when the window cannot open (no display).
    static std::unique_ptr<RenderSession> Start(const RenderOptions& options);
    ~RenderSession();
    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;

    // The work after a frame; the engine calls it (Engine::SetFramePresenter).
    void Present();
    const SnapshotWriter* snapshots() const { return snapshots_.get(); }

private:
    RenderSession() = default;
    // The target at the screen's present size (a resize makes it anew).
    OffscreenTarget* Target();

    RenderOptions options_;
    std::unique_ptr<OffscreenTarget> target_;
    std::unique_ptr<SnapshotWriter> snapshots_;
    std::unique_ptr<WindowHost> window_;
    int composedFrame_ = -1;
};

}  // namespace engine::render
