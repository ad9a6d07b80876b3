// The combat sample (sample/combat) run against its own assets: effects come
// back from their pool, the bullet hits the target once and returns with its
// trajectory, sounds play.
#include <filesystem>

#include "boot/sample_atlases.h"
#include "effects/effects_fixture.h"
#include "engine/application.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/sprite_renderer.h"
#include "engine/scene.h"
#include "lua/lua_env.h"

namespace {

namespace fs = std::filesystem;

class CombatSample : public effects_test::EffectsTest {};

// Every component of type T in the loaded scenes.
template <class T>
std::vector<T*> AllOf() {
    std::vector<T*> out;
    // A null scene is skipped, so callers can pass whatever the scene manager returns.
    auto collect = [&](engine::Scene* scene) {
        if (!scene) return;
        for (engine::GameObject* root : scene->GetRootGameObjects())
            for (T* c : root->GetComponentsInChildren<T>()) out.push_back(c);
    };
    for (int32_t i = 0; i < engine::SceneManager::sceneCount(); ++i) collect(engine::SceneManager::GetSceneAt(i));
    // The persistent scene is gathered in a step of its own, so objects kept across loads are
    // counted too.
    collect(engine::SceneManager::PersistentScene());
    return out;
}

TEST_F(CombatSample, RunsToItsEnd) {
    const fs::path root = fs::path(SALVO_SOURCE_DIR) / "sample/combat/Assets";
    loading_test::Files files;
    // Each asset is keyed as "combat/" plus its file name, without the folders above it.
    for (const auto& entry : fs::directory_iterator(root / "Linked/BundledRes/combat"))
        files["combat/" + entry.path().filename().string()] = testing_support::ReadFile(entry.path());
    boot_test::SampleAtlases atlases(root / "Linked/BundledRes/combat");
    AddConfigs(files, "combat");
    // Sound objects get a parent of their own, so counting its children tells how many exist at a
    // time.
    auto sounds = engine::GameObject::Create("Sounds", &host->transform());
    AudioMgr::Instance().objectContainer = &sounds->transform();

    lua::LuaEnv env;
    auto r = env.DoString(testing_support::ReadFile(root / "Code/Lua/main.lua"), "main");
    ASSERT_TRUE(r.ok) << r.error;
    int soundObjects = 0;
    bool texturedParticles = false, boltSprite = false;
    // Effects, bullets and sounds come and go while the sample runs, so a look at the end could
    // miss them. The predicate therefore gathers evidence on each call: the highest child count,
    // and flags that stay true once set. It stops on the "done" line, with 400 as the limit if
    // that line never comes.
    StepUntil(
        [&] {
            soundObjects = std::max(soundObjects, sounds->transform().childCount());
            for (auto* p : AllOf<engine::ParticleSystemRenderer>())
                texturedParticles |= p->texture && p->texture->width() == 32;
            for (auto* s : AllOf<engine::SpriteRenderer>()) boltSprite |= s->sprite && s->sprite->GetName() == "bolt";
            return log.Contains("[combat] done");
        },
        400);
    for (const char* line : {"[combat] spark 3 id", "[combat] bullet", "fired",
                             "[combat] target hit by 1 with bullet 7", "[combat] bullet back in its pool",
                             "[combat] trajectory back in its pool: true", "from the pool: true", "[combat] done"})
        EXPECT_TRUE(log.Contains(line)) << line;
    // The loop above only proves that a hit was logged; this count proves the bullet did not hit
    // again on a later step.
    EXPECT_EQ(log.Count("[combat] target hit"), 1);
    EXPECT_GE(soundObjects, 1);
    EXPECT_TRUE(texturedParticles) << "particles show the glow atlas's picture";
    EXPECT_TRUE(boltSprite) << "a bullet in flight shows the bolt sprite";
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

}  // namespace
