// The sample's map as the demo packs it: clean under the content check (with
// its battle scene loaded, so every cover object is looked for), and every path
// leads from its room's point to the next room's point, walkable to the end by
// the mover.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "map/fixed_move_controller.h"
#include "map_fixture.h"
#include "support/test_env.h"

namespace {

const std::string kProject = std::string(SALVO_SOURCE_DIR) + "/sample/project/";

std::shared_ptr<MapData> ReadSampleMap() {
    return map_test::Read(testing_support::ReadFile(kProject + "Assets/Linked/BundledRes/map/battle01.asset"),
                          "battle01");
}

// The battle scene the map names, from the sample's file at the map's scenePath.
std::string BattleSceneText(const MapData& map) {
    EXPECT_EQ(map.scenePath, "Assets/Linked/BundledRes/scenes/" + map.sceneName + ".scene.json");
    return testing_support::ReadFile(kProject + map.scenePath);
}

TEST(SampleMap, IsCleanAndEveryPathIsWalkable) {
    engine::Engine::Reset();
    testing_support::LogCapture log;
    auto map = ReadSampleMap();
    ASSERT_TRUE(map);
    ASSERT_NE(engine::SceneManager::LoadSceneFromText(map->sceneName, BattleSceneText(*map)), nullptr);
    EXPECT_EQ(map->CheckMapData(), 0);
    for (const auto& blindage : map->blindages) EXPECT_NE(blindage->GetObject(), nullptr) << blindage->hierarchy;
    ASSERT_EQ(map->rooms.size(), 3u);
    EXPECT_EQ(map->spawns.size(), 3u);
    EXPECT_FALSE(map->blindages.empty());

    auto unit = engine::GameObject::Create("unit");
    auto* mover = unit->AddComponent<FixedMoveController>();
    mover->speed = 4;
    int paths = 0, curved = 0;
    for (const auto& room : map->rooms) {
        for (const auto& path : room->paths) {
            ASSERT_FALSE(path->path.empty());
            EXPECT_EQ(path->path.front()->sp, room->point->pos) << "from room " << room->id;
            const auto& next = map->roomDic.at(path->id);
            EXPECT_EQ(path->path.back()->sp, next->point->pos) << room->id << " to " << path->id;
            float sum = 0;
            for (const auto& p : path->path) {
                sum += p->dist;
                curved += !p->ctrlPs.empty();
            }
            EXPECT_NEAR(sum, path->totalDist, 1e-2f);
            bool arrived = false;
            mover->Move(path->path, path->totalDist, [&] { arrived = true; });
            for (int i = 0; i < 2000 && !arrived; ++i) engine::Engine::Step(1.0f / 30);
            EXPECT_TRUE(arrived) << room->id << " to " << path->id;
            EXPECT_LT(glm::distance(unit->transform().position(), next->point->pos), 0.01f);
            ++paths;
        }
    }
    EXPECT_EQ(paths, 6);
    EXPECT_GT(curved, 0);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    unit.reset();
    engine::Engine::Reset();
}

// The check above looked at the scene: a copy with one cover object renamed
// makes it report that cover, and only that one.
TEST(SampleMap, CoverCheckRunsAgainstTheBattleScene) {
    engine::Engine::Reset();
    testing_support::LogCapture log;
    auto map = ReadSampleMap();
    ASSERT_TRUE(map);
    std::string text = BattleSceneText(*map);
    const std::string crate = R"("name": "crate_b")";
    const size_t at = text.find(crate);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, crate.size(), R"("name": "crate_b_moved")");
    ASSERT_NE(engine::SceneManager::LoadSceneFromText(map->sceneName, text), nullptr);
    EXPECT_EQ(map->CheckMapData(), 1);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0],
              "MapData blindage object not found, blindage:crate_b, hierarchy:Depot/Covers/crate_b, "
              "scene_name:Battle01, scene_path:Assets/Linked/BundledRes/scenes/Battle01.scene.json");
    engine::Engine::Reset();
}

}  // namespace
