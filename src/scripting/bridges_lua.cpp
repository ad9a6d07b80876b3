// The bridges, the engine's pointer events, scripted touches and animators as
// scripts see them.
#include <stdexcept>
#include <string>

#include "engine/anim/animator.h"
#include "engine/events/event_system.h"
#include "engine/events/pointer_event_data.h"
#include "engine/events/scripted_touches.h"
#include "engine/game_object.h"
#include "lua/lua_class.h"
#include "scripting/lua_bridge_animator_event.h"
#include "scripting/lua_bridge_application.h"
#include "scripting/lua_bridge_base.h"
#include "scripting/lua_bridge_dragable_3d.h"
#include "scripting/lua_bridge_dragable_ui.h"
#include "scripting/lua_bridge_press_ui.h"
#include "scripting/refer_game_objects.h"

namespace {

// Registers the pointer and touch classes. The quoted names are what scripts use and are
// independent of the C++ names, so a C++ member can be renamed here without touching scripts,
// while changing a string breaks the scripts that use it. The last string of a function's
// registration lists its arguments.
void BindEvents() {
    using engine::PointerEventData;
    // The plain members are registered by member pointer. The three object properties go through
    // lambdas because the event holds handles, which get() turns into the pointers scripts
    // receive; they have a getter and no setter.
    lua::Class<PointerEventData>("PointerEventData")
        .Field("pointerId", &PointerEventData::pointerId)
        .Field("position", &PointerEventData::position)
        .Field("delta", &PointerEventData::delta)
        .Field("pressPosition", &PointerEventData::pressPosition)
        .Field("clickTime", &PointerEventData::clickTime)
        .Field("clickCount", &PointerEventData::clickCount)
        .Field("dragging", &PointerEventData::dragging)
        .Field("worldPosition", &PointerEventData::worldPosition)
        .Field("distance", &PointerEventData::distance)
        .Property("pointerEnter", [](const PointerEventData& d) { return d.pointerEnter.get(); })
        .Property("pointerPress", [](const PointerEventData& d) { return d.pointerPress.get(); })
        .Property("pointerDrag", [](const PointerEventData& d) { return d.pointerDrag.get(); });
    using engine::ScriptedTouches;
    // Registered with static members only, so scripts call it on the class and need no instance.
    // "Up" appears twice, once with a position and once with the finger alone; the two forms
    // differ in their argument count.
    lua::Class<ScriptedTouches>("ScriptedTouches")
        .Static(
            "Down",
            [](int32_t finger, float x, float y) {
                // Scripts pass two plain numbers, which are joined here into the single position
                // argument, so they need not build a vector first. Move and Up do the same.
                ScriptedTouches::Down(finger, {x, y});
            },
            "finger, x, y")
        .Static(
            "Move",
            [](int32_t finger, float x, float y) {
                ScriptedTouches::Move(finger, {x, y});
            },
            "finger, x, y")
        .Static(
            "Up",
            [](int32_t finger, float x, float y) {
                ScriptedTouches::Up(finger, {x, y});
            },
            "finger, x, y")
        .Static(
            "Up", [](int32_t finger) { ScriptedTouches::Up(finger); }, "finger")
        .Static(
            "Queue",
            [](const std::string& json) {
                // Receives the parser's explanation, which would otherwise be lost to the script
                // that passed the text.
                std::string error;
                const auto touches = ScriptedTouches::Parse(json, &error);
                // Thrown before anything is queued, so a text that fails to parse adds none of its
                // touches. The prefix names the script-side function, so the message can be traced
                // to the call.
                if (!touches) throw std::runtime_error("ScriptedTouches.Queue: " + error);
                ScriptedTouches::Queue(*touches);
            },
            "json")
        .Static("QueueFile", &ScriptedTouches::QueueFile, "path")
        .StaticProperty("pending", &ScriptedTouches::pending)
        .StaticProperty("fingersDown", &ScriptedTouches::fingersDown);
    // The two settings are registered by address and not as values copied at this moment, so the
    // binding refers to the engine's own variables.
    lua::Class<engine::EventSystem>("EventSystem")
        .StaticField("dragThreshold", &engine::EventSystem::dragThreshold)
        .StaticField("enabled", &engine::EventSystem::enabled)
        .Static(
            "RaycastAt",
            [](float x, float y) {
                return engine::EventSystem::RaycastAt({x, y});
            },
            "x, y");
}

// Registers the animation types. Those that scripts meet as arguments or results,
// AnimatorStateInfo and AnimationEvent, come first, followed by the controller asset and the
// Animator component that uses it.
void BindAnimation() {
    using namespace engine;
    // No constructor is registered: scripts obtain these from GetCurrentAnimatorStateInfo or as
    // the argument of a state callback.
    lua::Class<AnimatorStateInfo>("AnimatorStateInfo")
        .Field("name", &AnimatorStateInfo::name)
        .Field("shortNameHash", &AnimatorStateInfo::shortNameHash)
        .Field("fullPathHash", &AnimatorStateInfo::fullPathHash)
        .Field("normalizedTime", &AnimatorStateInfo::normalizedTime)
        .Field("length", &AnimatorStateInfo::length)
        .Field("speed", &AnimatorStateInfo::speed)
        .Field("loop", &AnimatorStateInfo::loop)
        .Method("IsName", &AnimatorStateInfo::IsName, "name");
    // Unlike AnimatorStateInfo this has a constructor, so a script can create an event, fill in
    // its fields and hand it to the LuaBridgeAnimatorEvent handlers registered in BindBridges.
    lua::Class<AnimationEvent>("AnimationEvent")
        .Constructor<>()
        .Field("time", &AnimationEvent::time)
        .Field("functionName", &AnimationEvent::functionName)
        .Field("stringParameter", &AnimationEvent::stringParameter)
        .Field("floatParameter", &AnimationEvent::floatParameter)
        .Field("intParameter", &AnimationEvent::intParameter)
        .Field("objectReferenceParameter", &AnimationEvent::objectReferenceParameter);
    // The list of states is not registered itself, only its size, which is computed at each read
    // and narrowed to the 32-bit integer used in these bindings.
    lua::Class<engine::AnimatorController>("AnimatorController")
        .Base<engine::DataAsset>()
        .Field("defaultState", &engine::AnimatorController::defaultState)
        .Property("stateCount", [](const engine::AnimatorController& c) { return int32_t(c.states.size()); });
    // Assigning runtimeAnimatorController goes through SetController, so the animator handles the
    // change itself instead of having a member overwritten. The longer "Play" accepts a layer but
    // does not use it: Play("Run", 2, 0.5) does the same as Play("Run", 0, 0.5). The shorter form
    // leaves the start time to Animator::Play.
    lua::Class<Animator>("Animator")
        .Base<Component>()
        .Field("speed", &Animator::speed)
        // Scripts give an animator its controller, loaded as a data asset (XLoader.Load(path, AnimatorController)).
        .Property("runtimeAnimatorController", &Animator::runtimeAnimatorController,
                  [](Animator& a, const std::shared_ptr<engine::AnimatorController>& c) { a.SetController(c); })
        .Method("SetFloat", &Animator::SetFloat, "name, value")
        .Method("SetInteger", &Animator::SetInteger, "name, value")
        .Method("SetBool", &Animator::SetBool, "name, value")
        .Method("SetTrigger", &Animator::SetTrigger, "name")
        .Method("ResetTrigger", &Animator::ResetTrigger, "name")
        .Method("GetFloat", &Animator::GetFloat, "name")
        .Method("GetInteger", &Animator::GetInteger, "name")
        .Method("GetBool", &Animator::GetBool, "name")
        .Method(
            "Play", [](Animator& a, const std::string& state) { return a.Play(state); }, "state")
        .Method(
            "Play", [](Animator& a, const std::string& state, int32_t, float t) { return a.Play(state, t); },
            "state, layer, normalizedTime")
        .Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo, "layer")
        .Static("StringToHash", &Animator::StringToHash, "name");
}

// Registers the bridge kinds and event kinds as enums, then the common bridge class, then the
// classes built on it. Members shared by the bridges are registered once on LuaBridgeBase and
// reach the others through Base.
void BindBridges() {
    // These are the values for the first argument of LuaBridgeBase.Bind. A new bridge kind needs a
    // line here to have a name in scripts, and IsBridgeType must accept it as well.
    lua::Enum<LuaBridgeType>("LuaBridgeType", {{"Base", LuaBridgeType::Base},
                                               {"Application", LuaBridgeType::Application},
                                               {"DragableUI", LuaBridgeType::DragableUI},
                                               {"Dragable3D", LuaBridgeType::Dragable3D},
                                               {"PressUI", LuaBridgeType::PressUI},
                                               {"AnimatorEvent", LuaBridgeType::AnimatorEvent}});
    using F = BehaviourFunc;
    // Scripts pass these to CallLuaBindFunc, which receives them as integers and casts them back
    // to BehaviourFunc. The alias only shortens the table.
    lua::Enum<BehaviourFunc>("BehaviourFunc", {{"Begin", F::Begin},
                                               {"Destroyed", F::Destroyed},
                                               {"Tick", F::Tick},
                                               {"FocusChanged", F::FocusChanged},
                                               {"PauseChanged", F::PauseChanged},
                                               {"Quit", F::Quit},
                                               {"BeginDrag", F::BeginDrag},
                                               {"Drag", F::Drag},
                                               {"EndDrag", F::EndDrag},
                                               {"PointerDown", F::PointerDown},
                                               {"PointerUp", F::PointerUp},
                                               {"OnAnimatorStateEnter", F::OnAnimatorStateEnter},
                                               {"OnAnimatorStateExit", F::OnAnimatorStateExit},
                                               {"OnAnimationEvent", F::OnAnimationEvent},
                                               {"OnAnimationEffect", F::OnAnimationEffect},
                                               {"OnAnimationSound", F::OnAnimationSound},
                                               {"OnPlayCameraShake", F::OnPlayCameraShake},
                                               {"Max", F::Max}});
    // "Initilize" is the spelling scripts call, though the C++ method is Initialize; correcting
    // the string would break them. "CallLuaBindFunc" is registered three times, for zero, one or
    // two extra arguments, and each form returns the called function's result to the script.
    lua::Class<LuaBridgeBase>("LuaBridgeBase")
        .Base<engine::Component>()
        // An unknown kind is the calling script's error.
        .Static(
            "Bind",
            [](int32_t type, engine::GameObject& target, const lua::LuaRef& entity, const lua::LuaRef& functions) {
                // The kind arrives as a plain integer, so it is checked before the cast below;
                // otherwise a number without an enumerator would reach Bind as a LuaBridgeType.
                // The message includes the number to help find the faulty call.
                if (!LuaBridgeBase::IsBridgeType(type))
                    throw std::runtime_error("LuaBridgeBase.Bind: unknown bridge type " + std::to_string(type));
                // Only the kind and the target change form here, to the enum and to a pointer;
                // entity and functions are passed on as the Lua references they came as.
                return LuaBridgeBase::Bind(LuaBridgeType(type), &target, entity, functions);
            },
            "type, target, entity, functions")
        .Method("Initilize", &LuaBridgeBase::Initialize, "entity, functions")
        // An error of the called function is raised to the calling script.
        .Method(
            "CallLuaBindFunc",
            [](LuaBridgeBase& b, int32_t f) { return b.CallLuaBindFuncFromScript(BehaviourFunc(f)); }, "event")
        .Method(
            "CallLuaBindFunc",
            [](LuaBridgeBase& b, int32_t f, const lua::LuaRef& a1) {
                // The argument stays a Lua reference, so it is passed on without being converted
                // to a particular C++ type.
                return b.CallLuaBindFuncFromScript(BehaviourFunc(f), a1);
            },
            "event, a1")
        .Method(
            "CallLuaBindFunc",
            [](LuaBridgeBase& b, int32_t f, const lua::LuaRef& a1, const lua::LuaRef& a2) {
                return b.CallLuaBindFuncFromScript(BehaviourFunc(f), a1, a2);
            },
            "event, a1, a2")
        .Property("_luaEntity", [](const LuaBridgeBase& b) { return lua::LuaRef(b.luaEntity()); });
    // Adds no members of its own: scripts get the class name and what LuaBridgeBase registers.
    // LuaBridgeDragableUI below is the same.
    lua::Class<LuaBridgeApplication>("LuaBridgeApplication").Base<LuaBridgeBase>();
    lua::Class<LuaBridgeDragableUI>("LuaBridgeDragableUI").Base<LuaBridgeBase>();
    // ScreenPointToWorldPoint is static, so scripts can use the conversion without having a drag
    // bridge at hand.
    lua::Class<LuaBridgeDragable3D>("LuaBridgeDragable3D")
        .Base<LuaBridgeBase>()
        .Field("isDraging", &LuaBridgeDragable3D::isDraging)
        .Static("ScreenPointToWorldPoint", &LuaBridgeDragable3D::ScreenPointToWorldPoint, "screenPoint, reference");
    lua::Class<LuaBridgePressUI>("LuaBridgePressUI")
        .Base<LuaBridgeBase>()
        .Field("bStart", &LuaBridgePressUI::bStart)
        .Field("flastTime", &LuaBridgePressUI::flastTime)
        .Method("LongPress", &LuaBridgePressUI::LongPress, "flag");
    // The four handlers taking "evt" are the ones ReceiveAnimationEvent selects by function name.
    // Registered here, they can also be called directly by a script, without an animation clip
    // triggering them.
    lua::Class<LuaBridgeAnimatorEvent>("LuaBridgeAnimatorEvent")
        .Base<LuaBridgeBase>()
        .Method("OnAnimatorStateEnter", &LuaBridgeAnimatorEvent::OnAnimatorStateEnter, "state")
        .Method("OnAnimatorStateExit", &LuaBridgeAnimatorEvent::OnAnimatorStateExit, "state")
        .Method("OnAnimationEvent", &LuaBridgeAnimatorEvent::OnAnimationEvent, "evt")
        .Method("OnAnimationEffect", &LuaBridgeAnimatorEvent::OnAnimationEffect, "evt")
        .Method("OnAnimationSound", &LuaBridgeAnimatorEvent::OnAnimationSound, "evt")
        .Method("OnPlayCameraShake", &LuaBridgeAnimatorEvent::OnPlayCameraShake, "evt");
    // Exposes the named object references of a component. "Add" is wrapped in a lambda that fixes
    // its argument types to a name and an engine object pointer; the other methods are registered
    // directly.
    lua::Class<ReferGameObjects>("ReferGameObjects")
        .Base<engine::Component>()
        .Field("names", &ReferGameObjects::names)
        .Field("isDestroyed", &ReferGameObjects::isDestroyed)
        .Property(
            "monos",
            [](const ReferGameObjects& r) {
                // Built anew at each read, in the order of `monos`. Changing the returned list
                // therefore does not change the component; a script has to assign a whole list
                // back.
                std::vector<engine::Object*> out;
                for (const auto& m : r.monos) out.push_back(m.get());
                return out;
            },
            [](ReferGameObjects& r, const std::vector<engine::Object*>& objects) {
                // Replaces the entire content, so an empty list clears it. `names` is not touched,
                // and a script that replaces both must assign both.
                r.monos.assign(objects.begin(), objects.end());
            })
        .Method(
            "Add", [](ReferGameObjects& r, const std::string& name, engine::Object* object) { r.Add(name, object); },
            "name, object")
        .Method("Get", &ReferGameObjects::Get, "name")
        .Method("HasKey", &ReferGameObjects::HasKey, "name")
        .Method("Length", &ReferGameObjects::Length)
        .Method("ExportToLuaTable", &ReferGameObjects::ExportToLuaTable, "table")
        .Method("SaveCache", &ReferGameObjects::SaveCache, "key, value")
        .Method("GetCache", &ReferGameObjects::GetCache, "key");
}

}  // namespace

// Entry point of this binding module. A further Bind function has to be called here, or its
// classes are never registered.
SALVO_LUA_MODULE(bridges) {
    BindEvents();
    BindAnimation();
    // Runs after BindAnimation, which registers the AnimatorStateInfo and AnimationEvent types
    // that the animator bridge's methods take.
    BindBridges();
}
