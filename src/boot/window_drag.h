#pragma once
// Dragging an on-screen window with one pointer. Positions are GUI
// coordinates: pixels from the screen's top-left corner, y downward. The
// pointer calls (Down, Move, Up) are what a pointer-event layer would deliver;
// until the engine has one, FollowInput reads them from engine::Input.
#include <optional>

#include <glm/glm.hpp>

#include "engine/settings.h"

class WindowDrag final {
public:
    // A press inside the window starts a drag.
    void PointerDown(glm::vec2 position, const engine::Rect& window);
    // The window moved by how far the pointer went since the last call.
    engine::Rect PointerMove(glm::vec2 position, engine::Rect window);
    void PointerUp() { grab_.reset(); }
    bool dragging() const { return grab_.has_value(); }

    // One frame of input: the first touch, else the left mouse button.
    // Returns the window as the drag leaves it.
    engine::Rect FollowInput(const engine::Rect& window);

    // Screen position (pixels from the bottom-left, as Input gives them) in GUI coordinates.
    static glm::vec2 ToGui(glm::vec2 screenPosition);

private:
    std::optional<glm::vec2> grab_;  // the pointer's last position while dragging
};
