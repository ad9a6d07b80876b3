#pragma once
// The component on every effect instance: plays its particle systems and sound,
// knows when it has finished, follows or dies with an owner, and goes back to
// the effect manager's pool (or, owned by a bullet, only deactivates).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "audio/audio_config.h"
#include "engine/audio/audio_source.h"
#include "engine/component.h"
#include "engine/fx/particle_system.h"
#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/ref.h"

class Effect : public engine::Component {
public:
    enum class EffectEventType : int32_t { FINISHED = 0, STOPED = 1, TRIGGER_NEXT = 2 };
    using EventCallBack = std::function<void(Effect*, EffectEventType)>;

    static constexpr float LOOP_TIME = -1;

    int32_t gid = 0;
    std::string resPath;
    float playTime = 5;
    bool isOneShot = false;
    bool keepLooping = false;
    bool onlyFollowPosition = false;
    bool unscaleTime = false;
    int32_t configSortingOrder = 0;
    EventCallBack eventCallBack;
    std::shared_ptr<AudioConfig> audioConfig;

    // At a world pose, ending with `obj` when it turns inactive. time < 0 loops,
    // 0 plays once (until particles and sound stop), > 0 lasts that many seconds.
    void Initialize(engine::GameObject* obj, const glm::vec3& position, const glm::quat& rotation,
                    const engine::Prefab* effectPrefab, float time);
    // With the template's local pose under `parent` (or only at its position with onlyFollowPosition).
    void Initialize(engine::GameObject* parent, const engine::Prefab* effectPrefab, float time);
    void SetSortOrder(const std::string& layer, int32_t order);
    void SetScale(float scale);
    // Every particle system stops and clears.
    void Stop();
    // Stop, then back to the pool (or deactivated when no cache owns it).
    void Destroy();
    // No particle system still plays or lives.
    bool OneShotParticleSystemFinished() const;

    // A copy that belongs to no pool (a decal left on a surface): destroyed
    // when it ends instead of staying behind inactive.
    void DestroyWhenEnded() { destroyWhenEnded_ = true; }
    std::shared_ptr<engine::Component> Clone() const override;

    engine::GameObject* owner() const { return owner_.get(); }
    int32_t baseSortingOrder() const { return baseSortingOrder_; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    // The parent handles a trigger contact of the effect as its own (a bullet's fly effect).
    void OnTriggerEnter(engine::Collider* other) override;

private:
    bool Finished() const;
    // Particle systems and the sound (effect_playback.cpp).
    void GatherParticles();
    void SetParticlesUnscaled(bool unscaled);
    void SetParticlesSorting(const std::string& layer, int32_t order);
    bool HasSound() const;
    void MakeSound();
    void PlaySound();
    bool SoundPlaying() const;
    static float Now();

    bool destroyWhenEnded_ = false;
    int32_t baseSortingOrder_ = 0;
    engine::Ref<engine::GameObject> owner_;
    float startTime_ = 0;
    std::vector<engine::Ref<engine::ParticleSystem>> _shurikens;
    engine::Ref<engine::AudioSource> audioSource_;
    // The template's local pose, read when the instance was made from it.
    glm::vec3 templatePosition_{0};
    glm::quat templateRotation_{1, 0, 0, 0};
    glm::vec3 templateScale_{1};
};
