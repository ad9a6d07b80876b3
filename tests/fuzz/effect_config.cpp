// Effect and bullet configurations from bundles: spawned, launched, hit in every
// form and played for a few frames, then given back.
#include "effects/effect_config.h"
#include "audio/audio_mgr.h"
#include "effects/bullet.h"
#include "effects/effect.h"
#include "effects/effect_mgr.h"
#include "engine/data_asset.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/ref.h"
#include "fuzz_support.h"

namespace {

// Each step advances the engine by 0.1 seconds, so Frames(3) covers 0.3 seconds.
void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::Step(0.1f);
}

void PlayEffect(const std::shared_ptr<EffectConfig>& config, engine::GameObject& owner) {
    // No frame runs between the two requests, so the second is made while the first has had no
    // time to play.
    for (int i = 0; i < 2; ++i)
        EffectMgr::Generate(&owner, config, [](Effect* e) {
            // The callback may be handed null, which is passed over instead of dereferenced.
            if (e) e->SetSortOrder("Default", 3);
        });
    Frames(3);
}

void FireBullet(const std::shared_ptr<BulletConfig>& config, engine::GameObject& owner, engine::GameObject& target) {
    auto go = engine::GameObject::Create("bullet");
    Bullet* bullet = go->AddComponent<Bullet>();
    bullet->InitWithCfg(config);
    bullet->Launch(&owner.transform(), nullptr);
    engine::RaycastHit hit;
    // The hit is filled in by hand, with no ray cast behind it: a point two units along z and a
    // normal facing back. The collider is the BoxCollider the entry point put on the target,
    // looked up by its base type.
    hit.point = glm::vec3(0, 0, 2);
    hit.normal = glm::vec3(0, 0, -1);
    hit.collider = target.GetComponent<engine::Collider>();
    bullet->Bomb(&target, hit, true, false);
    Frames(1);
    bullet->Bomb(&target.transform());
    bullet->Bomb(glm::vec3(1, 2, 3));
    bullet->Bomb();
    // Taken before the frames run, because they may destroy the bullet and leave the raw pointer
    // dangling. Only this reference tells whether the bullet may be touched again.
    engine::Ref<Bullet> alive(bullet);
    Frames(2);
    if (!alive.get()) return;          // ended with no pool of its own: destroyed
    bullet->Launch(nullptr, nullptr);  // again, as from its pool
    bullet->Bomb();
    Frames(2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    auto asset = engine::DataAssetRegistry::Read(fuzz::Text(data, size), "fuzz", "fuzz.asset");
    auto container = engine::GameObject::Create("Effects");
    EffectMgr::Instance().objectContainer = &container->transform();
    auto owner = engine::GameObject::Create("owner");
    auto target = engine::GameObject::Create("target");
    target->AddComponent<engine::BoxCollider>();
    // A null asset or one of another type casts to null, so its branch is skipped and the run goes
    // on to the reset.
    if (auto effect = std::dynamic_pointer_cast<EffectConfig>(asset)) PlayEffect(effect, *owner);
    if (auto bullet = std::dynamic_pointer_cast<BulletConfig>(asset)) FireBullet(bullet, *owner, *target);
    if (auto sound = std::dynamic_pointer_cast<AudioConfig>(asset)) {
        AudioMgr::Instance().objectContainer = &container->transform();
        AudioMgr::Play(sound, nullptr);
        Frames(2);
    }
    engine::Engine::Reset();
    return 0;
}
