#pragma once
// A line drawn from a start to a target by the fly effect's line renderer; the
// target is hit once the stay time has passed.
#include <cstdint>
#include <functional>

#include <glm/glm.hpp>

#include "effects/tracks/bullet_track.h"
#include "effects/tracks/bullet_track_cache.h"
#include "engine/component.h"
#include "engine/ref.h"

namespace engine {
class LineRenderer;
class Transform;
}  // namespace engine

class BulletTrackLineLinkToTarget final : public IBulletTrack {
public:
    static constexpr auto kCacheId = BulletTrackCache::CacheID::BulletTrackLineLinkToTarget;
    using Callback = std::function<void(int32_t gid)>;

    void InitWith(engine::Transform* startTrans, const glm::vec3& startPos, engine::Component* target,
                  const glm::vec3& targetPos, float stayTime, Callback callback);

    bool CanRemove() override { return _stayTime <= _elapseTime; }
    void Start(Bullet* b, Effect* e) override;
    void Update(float dt) override;
    void Destroy() override;
    void TriggerEnter(engine::Collider*) override {}
    int32_t cacheId() const override { return int32_t(kCacheId); }

    const glm::vec3& startPos() const { return _startPos; }
    const glm::vec3& targetPos() const { return _targetPos; }

private:
    // Both ends follow their transforms while these exist, else keep their last place.
    void Draw();

    engine::Ref<engine::LineRenderer> _lineRender;
    engine::Ref<engine::Component> _target;
    glm::vec3 _targetPos{0};
    engine::Ref<engine::Transform> _startTrans;
    glm::vec3 _startPos{0};
    float _stayTime = 0;
    float _elapseTime = 0;
    engine::Ref<Bullet> _bullet;
    Callback _callback;
    bool _hited = false;
};
