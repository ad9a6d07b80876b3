// The battle map's gizmos seen from above: a loaded map shows its paths, room
// points and covers until it is released; a path mover shows the route ahead.
#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/scene_pass.h"
#include "engine/render/scene_pictures.h"
#include "engine/settings.h"
#include "engine/transform.h"
#include "map/fixed_move_controller.h"
#include "map_fixture.h"
#include "support/engine_fixture.h"

namespace {

using engine::Color32;

class MapGizmos : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine::Screen::SetResolution(200, 200);
        auto go = engine::GameObject::Create("Top");
        go->transform().SetPosition({5, 20, 3});
        go->transform().SetEulerAngles({90, 0, 0});  // looking straight down
        camera_ = go->AddComponent<engine::Camera>();
        camera_->orthographic = true;
        camera_->orthographicSize = 8.0f;
    }
    engine::Texture2D Draw(bool gizmos) {
        scene_test::Offscreen screen(200, 200);
        engine::render::DrawGizmos(screen.renderer(), 200, 200, {.gizmos = gizmos});
        return screen.Read();
    }
    // The colour is within a pixel of where the world point shows.
    bool ShowsNear(const engine::Texture2D& picture, const glm::vec3& world, Color32 color) const {
        const glm::vec3 s = camera_->WorldToScreenPoint(world);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (picture.GetPixel(int(s.x) + dx, int(s.y) + dy) == color) return true;
        return false;
    }
    engine::Camera* camera_ = nullptr;
};

constexpr Color32 kPath{255, 242, 51, 255};
constexpr Color32 kCover{255, 153, 26, 255};
constexpr Color32 kAhead{255, 255, 255, 255};

TEST_F(MapGizmos, ALoadedMapShowsItsPathsAndCoversUntilReleased) {
    auto map = map_test::Read(map_test::kWalkMap);
    ASSERT_TRUE(map);
    map->Load();
    EXPECT_TRUE(Draw(false).Pixels() == engine::Texture2D(200, 200).Pixels());  // nothing unless asked
    const engine::Texture2D shown = Draw(true);
    EXPECT_TRUE(ShowsNear(shown, {2, 0, 0}, kPath));          // room 10 to 20
    EXPECT_TRUE(ShowsNear(shown, {10, 0, 3}, kPath));         // room 20 to 30
    EXPECT_TRUE(ShowsNear(shown, {-0.6f, 0, 0.1f}, kCover));  // room 10's point has a cover
    EXPECT_FALSE(ShowsNear(shown, {5, 0, 3}, kPath));         // the middle of the loop is empty
    map.reset();
    const engine::Texture2D gone = Draw(true);
    EXPECT_FALSE(ShowsNear(gone, {2, 0, 0}, kPath));
}

TEST_F(MapGizmos, AMoverShowsTheRouteAhead) {
    auto unit = engine::GameObject::Create("unit");
    auto* mover = unit->AddComponent<FixedMoveController>();
    MapPath path;
    for (glm::vec3 p : {glm::vec3(0, 0, -4), glm::vec3(4, 0, -4), glm::vec3(10, 0, -4)}) {
        auto point = std::make_shared<MapPathPoint>();
        point->sp = p;
        point->dist = 4;
        path.push_back(point);
    }
    mover->Move(path, 10, [] {});
    EXPECT_TRUE(ShowsNear(Draw(true), {7, 0, -4}, kAhead));
}

}  // namespace
