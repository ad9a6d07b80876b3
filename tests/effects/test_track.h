/*
 * Flies a bullet at constant speed and settles what it strikes. Start binds the bullet and rearms
 * the flight; Update then moves the transform, casts from the bullet's lastPos to the new position
 * and hands a contact to Hit, which asks the target's BulletDestructible and then bounces, chains
 * or finishes. Update does nothing until Start has run, and the finished state is read through
 * CanRemove.
 */
#pragma once
// A straight trajectory for tests and the benchmark: moves the bullet each
// frame, line-casts the step, lets the struck object's BulletDestructible
// decide, and hits every target once.
#include <glm/glm.hpp>

#include <unordered_map>

#include "effects/bullet.h"
#include "effects/bullet_destructible.h"
#include "effects/tracks/bullet_track.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace effects_test {

class StraightTrack final : public IBulletTrack {
public:
    // The direction must not be zero, since it is normalized here so that speed alone sets the
    // distance per second.
    StraightTrack(glm::vec3 direction, float speed, float range, int32_t ownerEid = 1)
        : direction_(glm::normalize(direction)), speed_(speed), range_(range), ownerEid_(ownerEid) {}

    // Entity ids of struck objects (scripts keep these in their own tables).
    static inline std::unordered_map<const engine::GameObject*, int32_t>* entityIds = nullptr;

    bool CanRemove() override { return over_; }
    void Start(Bullet* bullet, Effect*) override {
        bullet_ = bullet;
        travelled_ = 0;
        over_ = false;
        ++starts;
    }
    void Update(float dt) override {
        if (over_ || !bullet_) return;
        engine::Transform& t = *bullet_->transform();
        const glm::vec3 from = bullet_->lastPos;
        const glm::vec3 to = t.position() + direction_ * speed_ * dt;
        t.SetPosition(to);
        travelled_ += glm::length(to - from);
        bullet_->lastPos = to;
        engine::RaycastHit hit;
        if (engine::Physics::Linecast(from, to, &hit)) Hit(hit);
        // Tested after the cast, so a target inside the step that uses up the range is still
        // struck.
        if (travelled_ >= range_) over_ = true;
    }
    void Destroy() override {
        ++destroys;
        bullet_ = nullptr;
    }
    void TriggerEnter(engine::Collider*) override { ++triggers; }

    int starts = 0, destroys = 0, triggers = 0, hits = 0;

private:
    void Hit(const engine::RaycastHit& hit) {
        engine::GameObject* target = hit.collider.get() ? hit.collider->gameObject() : nullptr;
        auto* destructible = target ? target->GetComponent<BulletDestructible>() : nullptr;
        if (!destructible) return;
        int32_t eid = 0;
        // Objects without an entry share id 0, so a bullet that has met one of them skips the
        // others.
        if (entityIds)
            if (auto it = entityIds->find(target); it != entityIds->end()) eid = it->second;
        if (bullet_->hasHitedEid(eid)) return;
        // Recorded before BulletHit is asked, so a target that refuses the hit is not asked again.
        bullet_->addHitedEid(eid);
        bool reflect = false, chained = false;
        if (!destructible->BulletHit(ownerEid_, bullet_, reflect, chained)) return;
        ++hits;
        bullet_->_hitNormal = hit.normal;
        bullet_->Bomb(target, hit, reflect, chained);
        if (reflect) {
            // With normal (0,0,-1), direction (0,0,1) becomes (0,0,-1). Reflecting wins when both
            // flags are set, and neither outcome ends the flight.
            direction_ = glm::reflect(direction_, hit.normal);
            ++bullet_->reflectCount;
        } else if (chained) {
            ++bullet_->chainCount;
        } else {
            over_ = true;
        }
    }

    glm::vec3 direction_;
    float speed_;
    float range_;
    int32_t ownerEid_;
    Bullet* bullet_ = nullptr;
    float travelled_ = 0;
    bool over_ = false;
};

}  // namespace effects_test
