/*
 * Asks the optional script predicates about one hit and packs the answers, either into reference
 * parameters or into an Outcome.
 */
#include "effects/bullet_destructible.h"

#include "engine/component_registry.h"

namespace effects {
void RegisterBulletDestructible() { engine::ComponentRegistry::Register<BulletDestructible>("BulletDestructible"); }
}  // namespace effects

bool BulletDestructible::BulletHit(int32_t eid, Bullet* bullet, bool& isReflect, bool& isChained) const {
    isReflect = false;
    isChained = false;
    // An unset onHit accepts the hit. Both flags were cleared above, so a refusal leaves them
    // false.
    if (onHit && !onHit(eid, bullet)) return false;
    isReflect = onReflect ? onReflect(eid, bullet) : false;
    isChained = onChain ? onChain(eid, bullet) : false;
    return true;
}

BulletDestructible::Outcome BulletDestructible::BulletHit(int32_t eid, Bullet* bullet) const {
    Outcome o;
    o.hit = BulletHit(eid, bullet, o.isReflect, o.isChained);
    return o;
}
