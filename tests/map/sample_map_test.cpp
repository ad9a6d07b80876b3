// The sample's map as the demo packs it: clean under the content check, and
// every path leads from its room's point to the next room's point, walkable
// to the end by the mover.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "map/fixed_move_controller.h"
#include "map_fixture.h"
#include "support/test_env.h"

namespace {

TEST(SampleMap, IsCleanAndEveryPathIsWalkable) {
    engine::Engine::Reset();
    testing_support::LogCapture log;
    auto map = map_test::Read(testing_support::ReadFile(std::string(SALVO_SOURCE_DIR) +
                                                        "/sample/project/Assets/Linked/BundledRes/map/battle01.asset"),
                              "battle01");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->CheckMapData(), 0);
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

}  // namespace
