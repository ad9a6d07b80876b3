// The frame work of the application, press and 3D drag bridges.
#include <cfloat>

#include "engine/input.h"
#include "engine/render/camera.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "scripting/lua_bridge_application.h"
#include "scripting/lua_bridge_dragable_3d.h"
#include "scripting/lua_bridge_press_ui.h"
#include "util/log.h"

void LuaBridgeApplication::Update() { CallLuaBindFunc(BehaviourFunc::Tick, engine::Time::deltaTime()); }

// The time restarts on every call, also when the flag is cleared.
void LuaBridgePressUI::LongPress(bool flag) {
    bStart = flag;
    flastTime = engine::Time::time();
}

void LuaBridgePressUI::Update() {
    // The comparison is strict: a flag set at 10.0 s still holds at 10.5 s and falls on the first
    // frame after that.
    if (bStart && engine::Time::time() - flastTime > kLongPressHold) bStart = false;
}

glm::vec3 LuaBridgeDragable3D::ScreenPointToWorldPoint(const glm::vec2& screenPoint, const glm::vec3& reference) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        util::LogError("[LuaBridgeDragable3D] ScreenPointToWorldPoint: no main camera");
        return glm::vec3(0.0f);
    }
    const glm::vec3 c = camera->transform()->position();
    const glm::vec3 f = camera->transform()->forward();
    const float q = glm::dot(f, f);
    // Dividing by the length of f keeps the depth right when forward is not a unit vector: with c
    // at the origin, f = (0,0,2) and reference = (3,0,10), 20 / 2 gives 10. A reference behind the
    // camera counts as equally far in front.
    const float depth = q < FLT_MIN ? 0.0f : std::abs(glm::dot(reference - c, f)) / std::sqrt(q);
    const float w = float(engine::Screen::width()), h = float(engine::Screen::height());
    // Pixels become viewport fractions, so x = 960 on a 1920 wide screen gives 0.5; a zero screen
    // size gives 0 instead of a division by zero.
    return camera->ViewportToWorldPoint(glm::vec3(w > 0 ? screenPoint.x / w : 0.0f, h > 0 ? screenPoint.y / h : 0.0f, depth));
}

void LuaBridgeDragable3D::Update() {
    if (isDraging) CallLuaBindFunc(BehaviourFunc::Drag, engine::Input::GetTouch(0).position);
}

void LuaBridgeDragable3D::OnPointerDown(const engine::PointerEventData& data) {
    // Set before the call, because the script may destroy this bridge during it.
    isDraging = true;
    CallLuaBindFunc(BehaviourFunc::BeginDrag, data);
}

void LuaBridgeDragable3D::OnPointerUp(const engine::PointerEventData& data) {
    isDraging = false;
    CallLuaBindFunc(BehaviourFunc::EndDrag, data);
}
