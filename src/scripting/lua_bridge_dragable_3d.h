#pragma once
// Forwards drags of a 3D object: pointer down on it starts (BeginDrag), each
// frame while dragging reports the first touch's screen position (Drag),
// pointer up ends (EndDrag).
#include <glm/glm.hpp>

#include "engine/events/event_handlers.h"
#include "scripting/lua_bridge_base.h"

class LuaBridgeDragable3D : public LuaBridgeBase, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    bool isDraging = false;

    // The world point under the screen point, as deep in front of the main
    // camera as `reference` lies along its forward axis. Zero, with one error
    // line, without a main camera.
    static glm::vec3 ScreenPointToWorldPoint(const glm::vec2& screenPoint, const glm::vec3& reference);

    void Update() override;
    void OnPointerDown(const engine::PointerEventData& data) override;
    void OnPointerUp(const engine::PointerEventData& data) override;
};
