#pragma once
// A bullet: a bare scene object made per bullet configuration, owning four
// effect instances (fire, fly, hit, decal). Each frame it hands the step to
// its trajectory; a hit shows its hit effect and decal; it returns to the
// effect manager's pool once both its flight and its hit presentation are over.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "effects/effect.h"
#include "effects/effect_config.h"
#include "engine/component.h"
#include "engine/physics/raycast_hit.h"
#include "engine/ref.h"
#include "engine/transform.h"

class IBulletTrack;

class Bullet : public engine::Component {
public:
    using TrackPtr = std::shared_ptr<IBulletTrack>;

    int32_t gid = 0;
    std::string resPath;
    int32_t reflectCount = 0;
    bool has_through_wall = false;
    bool is_rebounded = false;
    int32_t chainCount = 0;
    int32_t bulletId = 0;
    glm::vec3 lastPos{0};
    glm::vec3 _hitNormal{0};

    // Once, when the manager makes the bullet: its effect instances from the templates.
    void InitWithCfg(const std::shared_ptr<BulletConfig>& config);
    void Launch(engine::Transform* owner, TrackPtr track);

    // A trajectory hit on `target`: the hit effect at the hit point and a decal on the surface.
    void Bomb(engine::GameObject* target, const engine::RaycastHit& hitInfo, bool isReflect, bool isChained);
    void Bomb(engine::Transform* trans);
    void Bomb(const glm::vec3& pos);
    // Ends the flight where the bullet is.
    void Bomb();

    void Die() { _hitOver = true; }
    bool IsFlyOver() const { return _flyOver; }
    void addHitedEid(int32_t eid) { _hitedEid.push_back(eid); }
    bool hasHitedEid(int32_t eid) const;

    Effect* GetFireEffect() const { return _fireEffect.get(); }
    Effect* GetFlyEffect() const { return _flyEffect.get(); }
    Effect* GetHiEffect() const { return _hitEffect.get(); }
    Effect* GetHitDecal() const { return _decalEffect.get(); }
    float GetBulletForce() const { return _bulletForce; }
    glm::vec3 GetBulletHitNormal() const { return _hitNormal; }
    engine::Transform* GetOwner() const { return _owner.get(); }
    const std::shared_ptr<BulletConfig>& config() const { return _config; }
    IBulletTrack* track() const { return _bulletFlyTrack.get(); }
    bool hitOver() const { return _hitOver; }

    // Physics layer of surfaces that take no decal.
    static constexpr int32_t kNoDecalLayer = 10;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    // A trigger on the bullet (or forwarded by its fly effect) reaches the trajectory.
    void OnTriggerEnter(engine::Collider* other) override;

private:
    engine::Ref<Effect> MakeEffect(const engine::Prefab* prefab, const std::shared_ptr<AudioConfig>& audio);
    // The hit effect reports its end to the bullet.
    void WatchHitEffect();
    // Activates (restarts) the hit effect for a new presentation; null without one.
    Effect* ShowHit();
    // A shown hit effect destroyed or frozen with the object it was placed under ends the presentation.
    void EndLostHit();
    void EndFlightAndPool();
    void LeaveDecal(engine::GameObject* target, const engine::RaycastHit& hitInfo);

    std::vector<int32_t> _hitedEid;
    std::shared_ptr<BulletConfig> _config;
    engine::Ref<Effect> _fireEffect, _flyEffect, _hitEffect, _decalEffect;
    float _rigidbodyMass = 0;
    float _bulletForce = 0;
    engine::Ref<engine::Transform> _owner;
    bool _flyOver = false;
    bool _hitOver = false;
    bool _hitShown = false;  // the hit effect is showing a presentation that has not ended
    TrackPtr _bulletFlyTrack;
};
