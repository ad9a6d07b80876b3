#pragma once
// Bullets fired on pooled trajectories, stepped with a fixed frame time of
// 1/64 s (exact in binary, so accumulated flight times land on whole frames).
// The shot configuration has a fly effect with a line renderer and two listed
// parts ("tail", "glow", found through its ReferGameObjects), a 0.1 s hit
// effect and a decal.
#include <optional>

#include "effects/bullet.h"
#include "effects/bullet_destructible.h"
#include "effects/tracks/bullet_track_cache.h"
#include "effects_fixture.h"
#include "engine/engine.h"
#include "engine/fx/line_renderer.h"
#include "engine/physics/collider.h"
#include "scripting/refer_game_objects.h"

namespace effects_test {

inline std::string ShotAsset() {
    return R"({"class": "BulletConfig", "fields": {
        "flyEffectPrefab": {"name": "fly", "components": [{"type": "LineRenderer", "fields": {}}],
                            "children": [{"name": "tail"}, {"name": "glow"}]},
        "hitEffectPrefab": {"name": "hit", "components": [)" + Burst(0.1f) + R"(]},
        "hitDecalPrefab": {"name": "decal"}, "bulletMass": 1, "bulletHitForce": 50}})";
}

class TracksTest : public EffectsTest {
public:
    static constexpr float kDt = 1.0f / 64;
    using Id = BulletTrackCache::CacheID;

    static engine::GameObject* Part(Bullet& b, const char* name) {
        engine::Transform* t = b.GetFlyEffect()->transform()->Find(name);
        return t ? t->gameObject() : nullptr;
    }

protected:

    void SetUp() override {
        EffectsTest::SetUp();
        AddConfigs({{"fx/shot.asset", ShotAsset()}});
        bool loaded = false;
        Mgr().PreloadBulletPrefabs({"fx/shot.asset"}, [&](bool) { loaded = true; });
        StepUntil([&] { return loaded; });
        shooter = engine::GameObject::Create("shooter");
        ListFlyParts();
    }

    static BulletTrackCache& Pool() { return BulletTrackCache::Instance(); }

    // Fired from `from` (the shooter stands there too, so the first hit-test
    // segment starts at the bullet). The configuration is loaded: this is at once.
    Bullet* Fire(std::shared_ptr<IBulletTrack> track, const glm::vec3& from) {
        shooter->transform().SetPosition(from);
        Bullet* got = nullptr;
        EffectMgr::GenerateBullet("fx/shot.asset", &shooter->transform(), from, std::move(track), 7,
                                  [&](Bullet* b) { got = b; });
        return got;
    }
    static void Step() {
        engine::Assets::WaitForLoaderIdle();
        engine::Engine::Step(kDt);
    }
    // Frames until `done`, at most `maxFrames`; the frames taken.
    static int StepsUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        int frames = 0;
        for (; !done() && frames < maxFrames; ++frames) Step();
        return frames;
    }

    // A box collider; with `destructible` a BulletDestructible that takes every hit.
    static engine::GameObject* Box(const std::string& name, const glm::vec3& center, const glm::vec3& size,
                            const std::string& tag = "Untagged", bool destructible = false) {
        auto go = engine::GameObject::Create(name);
        go->transform().SetPosition(center);
        go->SetTag(tag);
        go->AddComponent<engine::BoxCollider>()->SetSize(size);
        if (destructible) go->AddComponent<BulletDestructible>();
        return go.get();
    }

    static bool InPool(Bullet& b, int32_t gid) {
        return EffectMgr::GetBullet(gid) == nullptr && !b.gameObject()->activeSelf();
    }

    std::shared_ptr<engine::GameObject> shooter;

private:
    // The one pooled bullet, given a ReferGameObjects listing its fly effect's two
    // parts and its line renderer (a component: the lists pass over it).
    void ListFlyParts() {
        Bullet* b = Fire(nullptr, glm::vec3(0));
        ASSERT_NE(b, nullptr);
        Effect* fly = b->GetFlyEffect();
        auto* refer = fly->gameObject()->AddComponent<ReferGameObjects>();
        refer->Add("tail", Part(*b, "tail"));
        refer->Add("line", fly->GetComponent<engine::LineRenderer>());
        refer->Add("glow", Part(*b, "glow"));
        EffectMgr::DestroyBullet(b->gid);
    }
};

}  // namespace effects_test
