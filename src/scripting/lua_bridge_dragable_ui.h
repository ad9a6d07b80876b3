#pragma once
// Forwards drags of its UI element: start, each move, end, with the pointer data.
#include "engine/events/event_handlers.h"
#include "scripting/lua_bridge_base.h"

class LuaBridgeDragableUI : public LuaBridgeBase,
                            public engine::IBeginDragHandler,
                            public engine::IDragHandler,
                            public engine::IEndDragHandler {
public:
    void OnBeginDrag(const engine::PointerEventData& data) override { CallLuaBindFunc(BehaviourFunc::BeginDrag, data); }
    void OnDrag(const engine::PointerEventData& data) override { CallLuaBindFunc(BehaviourFunc::Drag, data); }
    void OnEndDrag(const engine::PointerEventData& data) override { CallLuaBindFunc(BehaviourFunc::EndDrag, data); }
};
