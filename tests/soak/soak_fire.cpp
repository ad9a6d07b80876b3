#include "soak_fire.h"

#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "effects/bullet.h"
#include "effects/effect.h"
#include "effects/effect_mgr.h"
#include "effects/tracks/bullet_track.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "loading/xloader.h"

namespace soak {
namespace {

// Short-lived configurations (tests/soak/bundle): the sample restarts every few frames.
constexpr const char* kSpark = "soak/spark.asset";
constexpr const char* kBullet = "soak/bullet.asset";
constexpr int kFramesBetweenShots = 2;

FireCounts counts;

// Flies straight for a few metres and bursts there; handed back to the pool below.
class StraightTrack final : public IBulletTrack {
public:
    bool CanRemove() override { return over_; }
    void Start(Bullet* bullet, Effect*) override {
        bullet_ = bullet;
        travelled_ = 0;
        over_ = false;
    }
    void Update(float dt) override {
        if (over_ || !bullet_) return;
        engine::Transform& t = *bullet_->transform();
        const glm::vec3 to = t.position() + glm::vec3(0, 0, kSpeed * dt);
        t.SetPosition(to);
        bullet_->lastPos = to;
        travelled_ += kSpeed * dt;
        if (travelled_ < kRange) return;
        over_ = true;
        bullet_->Bomb(to);
    }
    void Destroy() override {
        if (bullet_) ++counts.bulletsLanded;
        bullet_ = nullptr;
    }
    void TriggerEnter(engine::Collider*) override {}

private:
    static constexpr float kSpeed = 40;
    static constexpr float kRange = 1;
    Bullet* bullet_ = nullptr;
    float travelled_ = 0;
    bool over_ = false;
};

// A track no bullet (nor a pending load) holds is free again.
std::shared_ptr<StraightTrack> IdleTrack() {
    static std::vector<std::shared_ptr<StraightTrack>> pool;
    for (auto& track : pool)
        if (track.use_count() == 1) return track;
    return pool.emplace_back(std::make_shared<StraightTrack>());
}

}  // namespace

void FireStep() {
    EffectMgr& mgr = EffectMgr::Instance();
    engine::Transform* container = mgr.objectContainer.get();
    // Between the container and the loader's start the bundles cannot be read yet.
    if (!container || !XLoader::hasInit() || engine::Time::frameCount() % kFramesBetweenShots != 0) return;
    const glm::vec3 at(static_cast<float>(engine::Time::frameCount() % 7), 0, 0);
    ++counts.effectsAsked;
    EffectMgr::Generate(nullptr, at, glm::quat(1, 0, 0, 0), kSpark, 0.05f, [](Effect* effect) {
        if (effect) ++counts.effectsSpawned;
    });
    ++counts.bulletsAsked;
    EffectMgr::GenerateBullet(kBullet, container, at, IdleTrack(), static_cast<int32_t>(counts.bulletsAsked),
                              [](Bullet* bullet) {
                                  if (bullet) ++counts.bulletsFired;
                              });
}

const FireCounts& Fired() { return counts; }

}  // namespace soak
