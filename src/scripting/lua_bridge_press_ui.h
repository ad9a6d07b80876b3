#pragma once
// Forwards presses of its UI element, and keeps a long-press flag for scripts.
#include "engine/events/event_handlers.h"
#include "scripting/lua_bridge_base.h"

class LuaBridgePressUI : public LuaBridgeBase, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    static constexpr float kLongPressHold = 0.5f;  // seconds the flag stays set

    bool bStart = false;
    float flastTime = 0.0f;  // engine time of the last LongPress

    // Sets the flag; each frame it falls back to false once kLongPressHold passed.
    void LongPress(bool flag);

    void Update() override;
    void OnPointerDown(const engine::PointerEventData& data) override { CallLuaBindFunc(BehaviourFunc::PointerDown, data); }
    void OnPointerUp(const engine::PointerEventData& data) override { CallLuaBindFunc(BehaviourFunc::PointerUp, data); }
};
