#pragma once
// What a pointer handler learns about the touch that reached it.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/ref.h"

namespace engine {

class GameObject;

struct PointerEventData {
    int32_t pointerId = 0;          // the finger
    glm::vec2 position{0.0f};       // screen pixels from the lower-left corner
    glm::vec2 delta{0.0f};          // movement since the last event of this pointer
    glm::vec2 pressPosition{0.0f};  // where the pointer went down
    float clickTime = 0.0f;         // unscaled time of the last click
    int32_t clickCount = 0;
    bool dragging = false;
    // The world point and distance of the 3D hit under the press (zero for UI).
    glm::vec3 worldPosition{0.0f};
    float distance = 0.0f;
    Ref<GameObject> pointerEnter;    // the object hit when the pointer went down
    Ref<GameObject> pointerPress;    // the object that took the press
    Ref<GameObject> pointerDrag;     // the object that takes the drag
};

}  // namespace engine
