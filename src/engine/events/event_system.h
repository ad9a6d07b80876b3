#pragma once
// Turns the frame's touches into pointer events (engine/events/event_handlers.h).
// The engine runs it once per frame, after the Start pass and before the fixed
// steps. Per finger:
//   Began   hit test: the UI first (UIRaycast), else a ray from the main camera
//           through the point (Physics::Raycast); OnPointerDown on the hit.
//   Moved   past dragThreshold pixels from the press: OnBeginDrag once, then
//           OnDrag at each move.
//   Enter / exit: OnPointerEnter where the finger goes down and wherever it
//           moves onto, OnPointerExit where it moved off and where it lifts.
//   Ended   OnPointerUp on the pressed object; OnPointerClick when the finger
//           is still over it; OnEndDrag when dragging. Canceled: no click.
// Handlers are found from the hit object up through its parents.
#include <cstdint>

#include <glm/glm.hpp>

namespace engine {

class GameObject;

class EventSystem final {
public:
    static inline float dragThreshold = 10.0f;  // pixels
    static inline bool enabled = true;
    // Layer mask of the 3D hit test.
    static inline int32_t raycastMask = ~(1 << 2);

    // The object a touch at the screen point would reach (UI first, then 3D), or null.
    static GameObject* RaycastAt(const glm::vec2& screenPoint);
    // Engine: one frame of pointer events.
    static void Process();
    // Builds the run's pointer state, whose end restores the fields above.
    static void Prepare();
};

}  // namespace engine
