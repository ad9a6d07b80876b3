// The map picture's scroll: distance on the element to UV units, unscaled
// time (it runs while the game is paused), the jump to the end.
#include "map/map_main_raw_image_ani.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"
#include "lua/lua_env.h"
#include "support/engine_fixture.h"

namespace {

// Scrolls a picture by moving the x of its UV rectangle and checks the speed, the end offset and
// the running flag at each stage. SetUp builds an element 400 units wide that shows the texture
// from x 0.5 and runs one frame before the test body. A test then starts a scroll with Move,
// advances frames or calls Refresh, and reads the result from both the component and the image.
// Cases with a different width, scale or stored distance set those before the scroll begins.
class MapImageTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        go_ = engine::GameObject::Create("Map");
        go_->AddComponent<engine::ui::RectTransform>()->sizeDelta = {400, 300};
        raw_ = go_->AddComponent<engine::ui::RawImage>();
        raw_->uvRect = {0.5f, 0.1f, 1.0f, 0.8f};
        ani_ = go_->AddComponent<MapMainRawImageAni>();
        engine::Engine::Step(0.02f);
    }
    void TearDown() override {
        // The object goes before the base class takes the engine down; raw_ and ani_ point at its
        // components and are not to be used after this.
        go_.reset();
        EngineTest::TearDown();
    }
    std::shared_ptr<engine::GameObject> go_;
    engine::ui::RawImage* raw_ = nullptr;
    MapMainRawImageAni* ani_ = nullptr;
};

// The shift is speed times moveTime, and it is subtracted: a positive moveX lowers the UV x.
struct ScrollCase {
    const char* what;
    float width, scaleX, uvWidth, moveTime, moveX;
    float expectedSpeed, expectedShift;
};

// Speed is moveX * uvWidth / (width * scaleX) / moveTime. For the first case that is 100 * 1 / 400
// / 2 = 0.125 per second, so two seconds shift x by 0.25, from 0.5 to 0.25.
TEST_F(MapImageTest, DistanceBecomesUvUnitsOfTheShownWidth) {
    const ScrollCase cases[] = {
        {"400 wide, UV width 1", 400, 1, 1, 2, 100, 0.125f, 0.25f},
        {"scaled twice as wide", 400, 2, 1, 2, 100, 0.0625f, 0.125f},
        {"half the texture shown", 400, 1, 0.5f, 1, 100, 0.125f, 0.125f},
        {"back the other way", 400, 1, 1, 4, -200, -0.125f, -0.5f},
    };
    for (const ScrollCase& c : cases) {
        go_->GetComponent<engine::ui::RectTransform>()->sizeDelta.x = c.width;
        go_->transform().SetLocalScale({c.scaleX, 1, 1});
        raw_->uvRect = {0.5f, 0.1f, c.uvWidth, 0.8f};
        ani_->Move(c.moveTime, c.moveX);
        EXPECT_FLOAT_EQ(ani_->speed, c.expectedSpeed) << c.what;
        EXPECT_FLOAT_EQ(ani_->tartX, 0.5f - c.expectedShift) << c.what;
        EXPECT_TRUE(ani_->isPlay) << c.what;
        // Ends this scroll so that the next case starts from an idle component.
        ani_->Refresh();
    }
}

TEST_F(MapImageTest, ScrollRunsOnUnscaledTimeWhileTheGameIsPaused) {
    engine::Time::SetTimeScale(0);
    ani_->Move(2, 100);
    // One second of frames, half of the scroll, with the time scale at zero.
    Frames(4, 0.25f);
    EXPECT_NEAR(raw_->uvRect.x, 0.5f - 0.125f, 1e-5f) << "0.125 per second";
    EXPECT_TRUE(ani_->isPlay);
    Frames(3, 0.25f);
    EXPECT_NEAR(raw_->uvRect.x, 0.5f - 0.21875f, 1e-5f);
    // These bring the total to 2.25 s, beyond the 2 s scroll; pastTime must stop at 2 and x must
    // not overshoot.
    Frames(2, 0.25f);  // past the end: exactly the final offset
    EXPECT_EQ(raw_->uvRect.x, ani_->tartX);
    EXPECT_FLOAT_EQ(raw_->uvRect.x, 0.25f);
    EXPECT_FALSE(ani_->isPlay);
    EXPECT_EQ(ani_->pastTime, 2.0f);
    EXPECT_EQ(raw_->uvRect, (engine::Rect{0.25f, 0.1f, 1.0f, 0.8f})) << "y, width and height stay";
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(raw_->uvRect.x, 0.25f);
}

TEST_F(MapImageTest, RefeshJumpsToTheEndOnlyDuringAScroll) {
    ani_->Refresh();
    EXPECT_FLOAT_EQ(raw_->uvRect.x, 0.5f) << "no scroll running: nothing changes";
    ani_->Move(2, 100);
    Frames(1, 0.5f);
    ani_->Refresh();
    EXPECT_FALSE(ani_->isPlay);
    EXPECT_FLOAT_EQ(raw_->uvRect.x, 0.25f);
    Frames(2, 0.5f);
    EXPECT_FLOAT_EQ(raw_->uvRect.x, 0.25f);
}

// With a width of zero the distance has no UV equivalent, so Move must leave neither a running
// scroll nor an offset that is infinite or NaN.
TEST_F(MapImageTest, ElementWithoutWidthStaysPut) {
    go_->GetComponent<engine::ui::RectTransform>()->sizeDelta.x = 0;
    ani_->Move(2, 100);
    Frames(5, 0.5f);
    EXPECT_FLOAT_EQ(raw_->uvRect.x, 0.5f);
    EXPECT_FALSE(ani_->isPlay);
}

TEST_F(MapImageTest, StoredDistanceIsReadWhenFirstActivated) {
    auto other = engine::GameObject::Create("Stored");
    other->AddComponent<engine::ui::RectTransform>()->sizeDelta = {400, 300};
    auto* raw = other->AddComponent<engine::ui::RawImage>();
    auto* ani = other->AddComponent<MapMainRawImageAni>();
    ani->moveTime = 2;
    ani->moveX = 100;
    ani->isPlay = true;
    // A frame of zero length lets the component find its image and work out the target without
    // advancing: 0 - 100 / 400 = -0.25.
    Frames(1, 0.0f);
    EXPECT_EQ(ani->image.get(), raw);
    EXPECT_FLOAT_EQ(ani->tartX, -0.25f);
    Frames(4, 0.5f);
    EXPECT_FLOAT_EQ(raw->uvRect.x, -0.25f);
}

// Scripts call the jump by the name Refesh, while C++ calls Refresh. Both numbers are exact in
// binary, so the text comparison is stable.
TEST_F(MapImageTest, ScriptsMoveAndRefesh) {
    lua::LuaEnv env;
    ASSERT_TRUE(env.SetGlobal("ani", ani_));
    auto r = env.DoString<std::string>(R"(
        ani:Move(2, 100)
        local speed, play = ani.speed, ani.isPlay
        ani:Refesh()
        return speed .. " " .. tostring(play) .. " " .. tostring(ani.isPlay) .. " " .. ani.tartX
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "0.125 true false 0.25");
    env.Dispose();
}

}  // namespace
