/*
 * Settles what a contact does to a bullet. SegmentHitTest casts a line over the stretch flown
 * since the last test, TriggerHit makes up a contact from a touched collider, and both pass it to
 * HitCollider, which ends the flight, reflects or chains the bullet, or lets it pass.
 */
#include "effects/tracks/track_hits.h"

#include "effects/bullet.h"
#include "effects/bullet_destructible.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/transform.h"

namespace track_hits {

bool HitBack(Bullet& bullet, const glm::vec3& hitNormal, const glm::vec3& hitPos, engine::GameObject* target) {
    if (!target) return false;
    if (target->CompareTag(kRemoveAbleTag)) {
        if (auto* body = target->GetComponent<engine::Rigidbody>()) {
            // The normal is negated to push into the surface: normal (0,1,0) with force 5 gives
            // (0,-5,0).
            body->AddForceAtPosition(-hitNormal * bullet.GetBulletForce(), hitPos);
            return true;
        }
    }
    return target->CompareTag(kDecalAbleTag);
}

bool HitCollider(const Flight& flight, const glm::vec3& hitNormal, const glm::vec3& hitPos,
                 engine::Collider* collider, const engine::RaycastHit& presented, bool through) {
    Bullet& bullet = *flight.bullet;
    engine::GameObject* target = collider ? collider->gameObject() : nullptr;
    bool isReflect = false, isChained = false;
    const bool stops = HitBack(bullet, hitNormal, hitPos, target);
    // A surface that stops the bullet by itself skips BulletHit, so both flags stay false and the
    // flight ends below. Otherwise a missing or refusing BulletDestructible lets the bullet pass
    // without a bomb.
    if (!stops || through) {
        bullet._hitNormal = hitNormal;
        auto* destructible = target ? target->GetComponent<BulletDestructible>() : nullptr;
        if (!destructible || !destructible->BulletHit(flight.ownerEid, &bullet, isReflect, isChained)) return false;
    }
    bullet.Bomb(target, presented, isReflect, isChained);
    if (isReflect) {
        engine::Transform& t = *bullet.transform();
        const glm::vec3 f = t.forward();
        // Mirrors the heading about the surface: forward (0,-0.6,0.8) on normal (0,1,0) has dot
        // -0.6 and becomes (0,0.6,0.8).
        t.LookAt(t.position() + (f - 2 * glm::dot(f, hitNormal) * hitNormal));
        ++bullet.reflectCount;
        return false;
    }
    if (isChained) {
        ++bullet.chainCount;
        return false;
    }
    *flight.hited = true;
    return true;
}

bool SegmentHitTest(const Flight& flight) {
    Bullet& bullet = *flight.bullet;
    const glm::vec3 now = bullet.transform()->position();
    engine::RaycastHit& hit = *flight.lastCast;
    bool done = false;
    if (engine::Physics::Linecast(bullet.lastPos, now, &hit, kSegmentLayerMask))
        done = HitCollider(flight, hit.normal, hit.point, hit.collider.get(), hit, false);
    // Moves up on a miss as well as a hit, so successive segments join without gaps or overlap.
    bullet.lastPos = now;
    return done;
}

void TriggerHit(const Flight& flight, engine::Collider* other) {
    if (!other || !other->gameObject()) return;
    const engine::Transform& t = *other->transform();
    engine::RaycastHit contact;
    // No surface normal comes with a trigger, so the collider's forward axis stands in and is also
    // the axis a reflection mirrors about.
    contact.normal = t.forward();
    contact.point = t.position();
    contact.collider = other;
    HitCollider(flight, contact.normal, contact.point, other, contact, true);
}

}  // namespace track_hits
