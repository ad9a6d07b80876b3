// The battle camera and combat touch as scripts see them.
#include "battle/battle_camera.h"
#include "battle/combat_touch.h"
#include "lua/lua_class.h"
#include "map/lua/finite_field.h"

// The module name must be the one that register_lua.cpp declares and adds.
SALVO_LUA_MODULE(battle) {
    using map_lua::FiniteField;
    lua::Class<BattleCamera> camera("BattleCamera");
    // cam has a getter only: the component takes it from its own object in Awake.
    camera.Base<engine::Component>().Property("cam", [](const BattleCamera& c) { return c.cam.get(); });
    FiniteField(camera, "BattleCamera", "cameraPos", &BattleCamera::cameraPos);
    // Writing `follow` directly skips what the Follow method does: the delay count and the
    // smoothing velocity keep their old values. Assigning `target` goes through SetTarget, so both
    // ways store the same kind of Ref.
    camera.Field("follow", &BattleCamera::follow)
        .Property(
            "target", [](const BattleCamera& c) { return c.target.get(); },
            [](BattleCamera& c, engine::Transform* t) { c.SetTarget(t); });
    FiniteField(camera, "BattleCamera", "smoothTime", &BattleCamera::smoothTime);
    // Bound as a plain Field, unlike the other float settings, because its default is not a finite
    // number.
    camera.Field("maxSpeed", &BattleCamera::maxSpeed);  // +infinity by default: no limit
    FiniteField(camera, "BattleCamera", "angleSpeed", &BattleCamera::angleSpeed);
    FiniteField(camera, "BattleCamera", "followDelay", &BattleCamera::followDelay);
    FiniteField(camera, "BattleCamera", "playerOffset", &BattleCamera::playerOffset);
    FiniteField(camera, "BattleCamera", "lookatOffset", &BattleCamera::lookatOffset);
    camera.Method("SetTarget", &BattleCamera::SetTarget, "trans")
        .Method("Set", &BattleCamera::Set, "data")
        .Method("Move", &BattleCamera::Move, "data, time")
        .Method("Follow", &BattleCamera::Follow, "enable");

    // onEnter must return a list of integers, whose sign decides the side: negative values go
    // left, the others right. The lists and the current indexes are not exposed, so scripts learn
    // of the state through the three callbacks.
    lua::Class<CombatTouch>("CombatTouch")
        .Base<engine::Component>()
        .Field("CenterRadius", &CombatTouch::CenterRadius)
        .Field("MoveDistance", &CombatTouch::MoveDistance)
        .Field("Timeout", &CombatTouch::Timeout)
        .Field("IgnoreDis", &CombatTouch::IgnoreDis)
        .Field("centerData", &CombatTouch::centerData)
        .Field("onEnter", &CombatTouch::onEnter)
        .Field("onChange", &CombatTouch::onChange)
        .Field("onExit", &CombatTouch::onExit)
        .Method("OnPointerDown", &CombatTouch::OnPointerDown, "eventData")
        .Method("OnPointerUp", &CombatTouch::OnPointerUp, "eventData");
}
