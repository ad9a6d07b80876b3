/*
 * Attaches the bridge component for a requested kind to a scene object and fills its Lua function
 * slots. Bind checks the kind and the target, adds the component and hands the script's two tables
 * to Initialize, which stores each accepted function under its event number and marks the slot in
 * bound_. CallLuaBindFunc later asks HasLuaBindFunc for that mark, so an event without a function
 * ends there. Start and OnDestroy report the component's beginning and end the same way.
 */
#include "scripting/lua_bridge_base.h"

#include <cmath>
#include <string>

#include "engine/game_object.h"
#include "scripting/lua_bridge_animator_event.h"
#include "scripting/lua_bridge_application.h"
#include "scripting/lua_bridge_dragable_3d.h"
#include "scripting/lua_bridge_dragable_ui.h"
#include "scripting/lua_bridge_press_ui.h"
#include "util/log.h"

LuaBridgeBase* LuaBridgeBase::Bind(LuaBridgeType type, engine::GameObject* target, const lua::LuaRef& entity,
                                   const lua::LuaRef& functions) {
    if (!IsBridgeType(int32_t(type))) {
        util::LogError("[LuaBridgeBase] Bind: unknown bridge type {0}", int32_t(type));
        return nullptr;
    }
    if (!target || target->IsDestroyed()) {
        util::LogError("[LuaBridgeBase] Bind: no target object");
        return nullptr;
    }
    LuaBridgeBase* bridge = nullptr;
    switch (type) {
        case LuaBridgeType::Base: bridge = target->AddComponent<LuaBridgeBase>(); break;
        case LuaBridgeType::Application: bridge = target->AddComponent<LuaBridgeApplication>(); break;
        case LuaBridgeType::DragableUI: bridge = target->AddComponent<LuaBridgeDragableUI>(); break;
        case LuaBridgeType::Dragable3D: bridge = target->AddComponent<LuaBridgeDragable3D>(); break;
        case LuaBridgeType::PressUI: bridge = target->AddComponent<LuaBridgePressUI>(); break;
        case LuaBridgeType::AnimatorEvent: bridge = target->AddComponent<LuaBridgeAnimatorEvent>(); break;
    }
    // The bridge is returned even if Initialize refuses the entity, so a non-null result does not
    // prove that functions are bound.
    if (bridge) bridge->Initialize(entity, functions);
    return bridge;
}

void LuaBridgeBase::Initialize(const lua::LuaRef& entity, const lua::LuaRef& functions) {
    if (!entity.IsTable()) {
        util::LogError("LuaComponent.Initilize: initilize with nil lua table");
        return;
    }
    if (functions.IsTable()) {
        lua::LuaTable(functions).ForEach([this](const lua::LuaRef& key, const lua::LuaRef& value) {
            if (!value.IsFunction()) return;
            // A non-number key becomes -1 and so fails the same test as a bad number: 2.5 differs
            // from its floor, 17 is past the last slot, and 3.0 passes as slot 3.
            const double k = key.GetType() == lua::Type::Number ? key.As<double>() : -1.0;
            if (k != std::floor(k) || k < 0 || k >= kSlots) {
                util::LogError("[LuaBridgeBase] Initilize: no event number {0} (0 to 16)",
                               key.GetType() == lua::Type::Number ? std::to_string(k) : std::string("(not a number)"));
                return;
            }
            luaBindFuncs_[size_t(k)] = lua::LuaFunction(value);
            bound_[size_t(k)] = true;
        });
    }
    luaEntity_ = lua::LuaTable(entity);
}

bool LuaBridgeBase::HasLuaBindFunc(BehaviourFunc func) const {
    const auto i = size_t(func);
    // A negative number turns into a huge size_t, so this one comparison rejects both ends of the
    // range.
    return i < size_t(kSlots) && bound_[i];
}

void LuaBridgeBase::Start() { CallLuaBindFunc(BehaviourFunc::Begin); }
void LuaBridgeBase::OnDestroy() { CallLuaBindFunc(BehaviourFunc::Destroyed); }
