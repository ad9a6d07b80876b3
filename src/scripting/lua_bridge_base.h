#pragma once
// A component that forwards engine events of its scene object to Lua: the
// script hands it an entity table and a table of functions keyed by event
// number (BehaviourFunc). Every call passes the entity first. The functions are
// taken into slots once, at Initialize, so an event without a function costs
// one array check and no table lookup.
#include <array>
#include <cstdint>
#include <stdexcept>

#include "engine/component.h"
#include "lua/lua_ref.h"

enum class LuaBridgeType : int32_t { Base = 0, Application = 1, DragableUI = 2, Dragable3D = 3, PressUI = 4, AnimatorEvent = 5 };

enum class BehaviourFunc : int32_t {
    Begin = 0,
    Destroyed = 1,
    Tick = 2,
    FocusChanged = 3,
    PauseChanged = 4,
    Quit = 5,
    BeginDrag = 6,
    Drag = 7,
    EndDrag = 8,
    PointerDown = 9,
    PointerUp = 10,
    OnAnimatorStateEnter = 11,
    OnAnimatorStateExit = 12,
    OnAnimationEvent = 13,
    OnAnimationEffect = 14,
    OnAnimationSound = 15,
    OnPlayCameraShake = 16,
    Max = 17,
};

class LuaBridgeBase : public engine::Component {
public:
    static constexpr int32_t kSlots = int32_t(BehaviourFunc::Max);

    // Adds a bridge of that kind to the target and initializes it (before it
    // first runs, so Begin reaches the script). Null with one error line for an
    // unknown kind or a missing or destroyed target.
    static LuaBridgeBase* Bind(LuaBridgeType type, engine::GameObject* target, const lua::LuaRef& entity,
                               const lua::LuaRef& functions);
    static bool IsBridgeType(int32_t value) { return value >= 0 && value <= int32_t(LuaBridgeType::AnimatorEvent); }

    // Takes every function of the table under an integer key 0..16 (others: one
    // error line each) and the entity. A nil entity: one error line, and the
    // bridge stays without functions.
    void Initialize(const lua::LuaRef& entity, const lua::LuaRef& functions);

    bool HasLuaBindFunc(BehaviourFunc func) const;
    // Calls the slot's function with (entity, args...) for an engine event; false
    // when the slot is empty or the call failed (the engine's handling of a
    // script error: one log line with its traceback).
    template <class... A>
    bool CallLuaBindFunc(BehaviourFunc func, const A&... args) {
        if (!HasLuaBindFunc(func)) return false;
        const lua::LuaFunction fn = luaBindFuncs_[size_t(func)];  // the call may destroy this bridge
        const lua::LuaTable entity = luaEntity_;
        return bool(fn.Call(entity, args...));
    }
    // The call a script makes (bridge:CallLuaBindFunc): an error of the function is
    // the script's own, so it comes back as a ScriptCallError (the binding raises it
    // at the calling line) instead of a log line. The bindings stay as they were.
    template <class... A>
    bool CallLuaBindFuncFromScript(BehaviourFunc func, const A&... args) {
        if (!HasLuaBindFunc(func)) return false;
        const lua::LuaFunction fn = luaBindFuncs_[size_t(func)];
        const lua::LuaTable entity = luaEntity_;
        auto result = fn.CallUnlogged(entity, args...);
        if (!result) throw ScriptCallError(result.error);
        return true;
    }
    struct ScriptCallError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    const lua::LuaTable& luaEntity() const { return luaEntity_; }

    void Start() override;
    void OnDestroy() override;

private:
    std::array<lua::LuaFunction, kSlots> luaBindFuncs_;
    std::array<bool, kSlots> bound_{};
    lua::LuaTable luaEntity_;
};

