// The combat sample (sample/combat) run against its own assets: effects come
// back from their pool, the bullet hits the target once and returns with its
// trajectory, sounds play.
#include <filesystem>

#include "effects/effects_fixture.h"
#include "engine/application.h"
#include "lua/lua_env.h"

namespace {

namespace fs = std::filesystem;

class CombatSample : public effects_test::EffectsTest {};

TEST_F(CombatSample, RunsToItsEnd) {
    const fs::path root = fs::path(SALVO_SOURCE_DIR) / "sample/combat/Assets";
    loading_test::Files files;
    for (const auto& entry : fs::directory_iterator(root / "Linked/BundledRes/combat"))
        files["combat/" + entry.path().filename().string()] = testing_support::ReadFile(entry.path());
    AddConfigs(files, "combat");
    auto sounds = engine::GameObject::Create("Sounds", &host->transform());
    AudioMgr::Instance().objectContainer = &sounds->transform();

    lua::LuaEnv env;
    auto r = env.DoString(testing_support::ReadFile(root / "Code/Lua/main.lua"), "main");
    ASSERT_TRUE(r.ok) << r.error;
    int soundObjects = 0;
    StepUntil(
        [&] {
            soundObjects = std::max(soundObjects, sounds->transform().childCount());
            return log.Contains("[combat] done");
        },
        400);
    for (const char* line : {"[combat] spark 3 id", "[combat] bullet", "fired",
                             "[combat] target hit by 1 with bullet 7", "[combat] bullet back in its pool",
                             "[combat] trajectory back in its pool: true", "from the pool: true", "[combat] done"})
        EXPECT_TRUE(log.Contains(line)) << line;
    EXPECT_EQ(log.Count("[combat] target hit"), 1);
    EXPECT_GE(soundObjects, 1);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

}  // namespace
