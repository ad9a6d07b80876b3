/*
 * Moves a window rectangle by pointer steps, taken from touch or mouse once per frame. A press
 * inside sets grab_, each move shifts the window and advances grab_, and release clears it. The
 * caller keeps the returned rectangle and passes it in again next frame.
 */
#include "boot/window_drag.h"

#include "engine/input.h"

void WindowDrag::PointerDown(glm::vec2 position, const engine::Rect& window) {
    // The right and bottom edges are outside: with x 100 and width 50, 149 hits and 150 misses.
    const bool inside = position.x >= window.x && position.x < window.x + window.width && position.y >= window.y &&
                        position.y < window.y + window.height;
    if (inside) grab_ = position;
}

engine::Rect WindowDrag::PointerMove(glm::vec2 position, engine::Rect window) {
    if (!grab_) return window;
    window.x += position.x - grab_->x;
    window.y += position.y - grab_->y;
    // Without this the whole distance from the press would be added again on each move.
    grab_ = position;
    return window;
}

glm::vec2 WindowDrag::ToGui(glm::vec2 screenPosition) {
    return {screenPosition.x, static_cast<float>(engine::Screen::height()) - screenPosition.y};
}

engine::Rect WindowDrag::FollowInput(const engine::Rect& window) {
    using engine::Input;
    using engine::TouchPhase;
    if (Input::touchCount() > 0) {
        const engine::Touch touch = Input::GetTouch(0);
        const glm::vec2 at = ToGui(touch.position);
        switch (touch.phase) {
        case TouchPhase::Began:
            PointerDown(at, window);
            return window;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            return PointerMove(at, window);
        // Any other phase ends the drag, after its last step is applied.
        default: {
            engine::Rect moved = PointerMove(at, window);
            PointerUp();
            return moved;
        }
        }
    }
    const glm::vec2 at = ToGui(Input::mousePosition());
    if (Input::GetMouseButtonDown(0)) {
        PointerDown(at, window);
        return window;
    }
    if (Input::GetMouseButton(0)) return PointerMove(at, window);
    // Released, or a touch that vanished without ending.
    engine::Rect moved = Input::GetMouseButtonUp(0) ? PointerMove(at, window) : window;
    PointerUp();
    return moved;
}
