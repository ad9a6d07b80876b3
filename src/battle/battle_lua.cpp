// The battle camera and combat touch as scripts see them.
#include "battle/battle_camera.h"
#include "battle/combat_touch.h"
#include "lua/lua_class.h"

// Registers the two battle components for scripts. Tuning values and callbacks are bound as plain
// fields, while the camera's engine references pass through lambdas that give scripts raw
// pointers.
SALVO_LUA_MODULE(battle) {
    // Assigning target goes through SetTarget, the same path as calling the method. The smoothing
    // velocity and elapsed delay are not bound; a script resets both by calling Follow.
    lua::Class<BattleCamera>("BattleCamera")
        .Base<engine::Component>()
        .Property("cam", [](const BattleCamera& c) { return c.cam.get(); })
        .Field("cameraPos", &BattleCamera::cameraPos)
        .Field("follow", &BattleCamera::follow)
        .Property("target", [](const BattleCamera& c) { return c.target.get(); },
                  [](BattleCamera& c, engine::Transform* t) { c.SetTarget(t); })
        .Field("smoothTime", &BattleCamera::smoothTime)
        .Field("maxSpeed", &BattleCamera::maxSpeed)
        .Field("angleSpeed", &BattleCamera::angleSpeed)
        .Field("followDelay", &BattleCamera::followDelay)
        .Field("playerOffset", &BattleCamera::playerOffset)
        .Field("lookatOffset", &BattleCamera::lookatOffset)
        .Method("SetTarget", &BattleCamera::SetTarget)
        .Method("Set", &BattleCamera::Set)
        .Method("Move", &BattleCamera::Move)
        .Method("Follow", &BattleCamera::Follow);

    // onEnter supplies the choices as integers whose sign picks the side: negative values go left,
    // zero and above go right. The pointer methods are bound too, so a script can start or end a
    // drag itself.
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
        .Method("OnPointerDown", &CombatTouch::OnPointerDown)
        .Method("OnPointerUp", &CombatTouch::OnPointerUp);
}
