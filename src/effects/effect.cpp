/*
 * Runs the life of one effect instance: Awake records the template pose and gathers the particle
 * systems, an Initialize call sets pose, owner and duration, and Update watches for the end. The
 * end goes through Destroy, which chooses between real destruction, plain deactivation and handing
 * the instance to EffectMgr. A reused instance passes through OnEnable again, so clock and sound
 * restart there, while Initialize puts back the template scale.
 */
#include "effects/effect.h"

#include "audio/audio_mgr.h"
#include "audio/game_sound.h"
#include "effects/effect_mgr.h"
#include "engine/time.h"
#include "engine/transform.h"

float Effect::Now() { return engine::Time::time(); }

// gid, owner and callback stay at their defaults, so the copy's OnDestroy skips the manager as
// long as its gid is 0.
std::shared_ptr<engine::Component> Effect::Clone() const {
    auto copy = std::make_shared<Effect>();
    copy->resPath = resPath;
    copy->playTime = playTime;
    copy->isOneShot = isOneShot;
    copy->keepLooping = keepLooping;
    copy->onlyFollowPosition = onlyFollowPosition;
    copy->unscaleTime = unscaleTime;
    copy->configSortingOrder = configSortingOrder;
    copy->audioConfig = audioConfig;
    copy->templatePosition_ = templatePosition_;
    copy->templateRotation_ = templateRotation_;
    copy->templateScale_ = templateScale_;
    copy->SetEnabled(enabled());
    return copy;
}

void Effect::Awake() {
    engine::Transform& t = *transform();
    templatePosition_ = t.localPosition();
    templateRotation_ = t.localRotation();
    templateScale_ = t.localScale();
    GatherParticles();
}

void Effect::OnEnable() {
    startTime_ = Now();
    if (HasSound() && !GameSound::mute()) PlaySound();
}

void Effect::Start() {
    startTime_ = Now();
    if (audioConfig && !HasSound()) {
        MakeSound();
        if (!GameSound::mute()) PlaySound();
    }
    SetParticlesUnscaled(unscaleTime);
}

bool Effect::Finished() const {
    if (isOneShot) return OneShotParticleSystemFinished() && !SoundPlaying();
    // With a time of -1 the elapsed time exceeds playTime at once, so keepLooping alone keeps a
    // looping effect alive.
    return Now() - startTime_ > playTime && !keepLooping;
}

void Effect::Update() {
    if (!Finished()) return;
    if (eventCallBack) eventCallBack(this, EffectEventType::FINISHED);
    // The callback may already have deactivated the effect, in which case Destroy must not run
    // again.
    if (isActiveAndEnabled()) Destroy();
}

void Effect::LateUpdate() {
    if (engine::GameObject* owner = owner_.get()) {
        if (onlyFollowPosition) transform()->SetPosition(owner->transform().position());
        if (!owner->activeInHierarchy()) Destroy();
    }
}

void Effect::Destroy() {
    Stop();
    // Tested first because Clone copies resPath, which would otherwise send a detached copy to the
    // manager.
    if (destroyWhenEnded_) engine::Destroy(gameObject());
    else if (resPath.empty()) gameObject()->SetActive(false);
    else EffectMgr::Instance().DestroyEffect(this, false);
}

void Effect::OnDestroy() {
    if (gid > 0) EffectMgr::Instance().DestroyEffect(this, true);
}

void Effect::Initialize(engine::GameObject* obj, const glm::vec3& position, const glm::quat& rotation,
                        const engine::Prefab*, float time) {
    engine::Transform& t = *transform();
    t.SetParent(nullptr, true);
    t.SetPositionAndRotation(position, rotation);
    t.SetLocalScale(templateScale_);
    owner_ = obj;
    playTime = time;
    keepLooping = time < 0;
    isOneShot = time == 0;
}

void Effect::Initialize(engine::GameObject* parent, const engine::Prefab*, float time) {
    engine::Transform& t = *transform();
    t.SetLocalPosition(templatePosition_);
    t.SetLocalRotation(templateRotation_);
    t.SetLocalScale(templateScale_);
    if (parent) {
        if (onlyFollowPosition) t.SetPosition(parent->transform().position());
        else t.SetParent(&parent->transform(), false);
    }
    owner_ = parent;
    playTime = time;
    keepLooping = time < 0;
    isOneShot = time == 0;
}

void Effect::SetScale(float scale) { transform()->SetLocalScale(glm::vec3(scale)); }

void Effect::SetSortOrder(const std::string& layer, int32_t order) {
    // Order 10 with an offset of 3 draws at 13, but 10 is stored, so passing baseSortingOrder back
    // in does not add the offset twice.
    SetParticlesSorting(layer, order + configSortingOrder);
    baseSortingOrder_ = order;
}
