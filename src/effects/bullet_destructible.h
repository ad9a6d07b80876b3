#pragma once
// On hittable objects: script predicates decide, per hit, whether the object
// takes the hit, reflects the bullet or chains it.
#include <cstdint>
#include <functional>

#include "engine/component.h"

class Bullet;

class BulletDestructible : public engine::Component {
public:
    using Predicate = std::function<bool(int32_t eid, Bullet* bullet)>;
    Predicate onHit;
    Predicate onReflect;
    Predicate onChain;

    struct Outcome {
        bool hit = false;
        bool isReflect = false;
        bool isChained = false;
    };
    // eid: the shooter's entity id. Not taken (onHit false): no reflection, no chain.
    bool BulletHit(int32_t eid, Bullet* bullet, bool& isReflect, bool& isChained) const;
    Outcome BulletHit(int32_t eid, Bullet* bullet) const;
};
