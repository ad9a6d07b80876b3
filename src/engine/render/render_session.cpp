/*
 * Ties a drawing run together: it composes frames into one off-screen target and passes them to
 * the window, the snapshot writer and screen captures. Start installs two callbacks that lead back
 * to the session, one after a frame and one for captures. Both paths go through Target and record
 * the frame they composed in composedFrame_.
 */
#include "engine/render/render_session.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render/frame_driver.h"
#include "engine/render/snapshot_writer.h"
#include "engine/render/window_host.h"
#include "engine/settings.h"
#include "engine/time.h"

namespace engine::render {

std::unique_ptr<RenderSession> RenderSession::Start(const RenderOptions& options) {
    std::unique_ptr<RenderSession> session(new RenderSession());
    session->options_ = options;
    if (options.window) {
        std::string error;
        session->window_ = WindowHost::Open(Screen::width(), Screen::height(), options.windowScale, &error);
        if (!session->window_) {
            Log::Error("[Render] --window: " + error);
            return nullptr;
        }
    }
    if (!options.snapshotDir.empty())
        session->snapshots_ =
            std::make_unique<SnapshotWriter>(options.snapshotDir, options.snapshotEvery, options.snapshotFrames);
    // The callbacks hold this bare pointer. Moving the unique_ptr to the caller does not move the
    // session, so it stays good until the destructor takes both callbacks out.
    RenderSession* self = session.get();
    Engine::SetFramePresenter([self] { self->Present(); });
    // A capture between two composed frames shows the last one; before the first, one is composed.
    SetScreenSource([self] {
        OffscreenTarget* target = self->Target();
        if (!target) return Texture2D(Screen::width(), Screen::height());
        // Composes only if this frame has not been composed yet: a second capture in frame 12
        // reads the pixels of the first.
        if (self->composedFrame_ != Time::frameCount()) {
            target->Compose(DrawOptions{self->options_.gizmos});
            self->composedFrame_ = Time::frameCount();
        }
        return target->Pixels();
    });
    return session;
}

RenderSession::~RenderSession() {
    // Both callbacks must go before the members they use are destroyed.
    Engine::SetFramePresenter(nullptr);
    SetScreenSource(nullptr);
}

OffscreenTarget* RenderSession::Target() {
    const int w = Screen::width(), h = Screen::height();
    if (!target_ || target_->width() != w || target_->height() != h) {
        target_.reset();
        target_ = std::make_unique<OffscreenTarget>(w, h);
        // The new target has no picture yet, so the old frame number must not let a capture read
        // it as composed.
        composedFrame_ = -1;
    }
    return target_->ok() ? target_.get() : nullptr;
}

void RenderSession::Present() {
    // Events are pumped even when no target can be had, so the window keeps responding.
    if (window_) window_->PumpEvents();
    const int32_t frame = Time::frameCount();
    const double time = Time::timeAsDouble();
    const bool shoot = snapshots_ && snapshots_->Due(frame, time);
    if (!window_ && !shoot) return;  // pictures only: frames between them are not drawn
    OffscreenTarget* target = Target();
    if (!target) return;
    target->Compose(DrawOptions{options_.gizmos});
    composedFrame_ = frame;
    if (window_) window_->Show(target->surface());
    if (shoot) snapshots_->Write(target->Pixels(), frame, time);
}

}  // namespace engine::render
