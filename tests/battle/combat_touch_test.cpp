// Combat touch: a horizontal drag from the press point walks through the
// choices the script supplies, past the dead band, told through its
// callbacks; the selection closes on release or after resting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/combat_touch.h"
#include "engine/engine.h"
#include "engine/events/scripted_touches.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "lua/lua_env.h"
#include "support/engine_fixture.h"

namespace {

using engine::ScriptedTouches;

constexpr float kFrame = 0.125f;
const glm::vec2 kPress{960, 540};

class CombatTouchTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        canvas_ = engine::GameObject::Create("Canvas");
        canvas_->AddComponent<engine::ui::Canvas>();
        canvas_->AddComponent<engine::ui::RectTransform>();
        auto area = engine::GameObject::Create("TouchArea", &canvas_->transform());
        area->AddComponent<engine::ui::RectTransform>()->sizeDelta = {1920, 1080};
        area->AddComponent<engine::ui::Image>();
        touch_ = area->AddComponent<CombatTouch>();
        Frames(1, kFrame);
    }
    void TearDown() override {
        canvas_.reset();
        EngineTest::TearDown();
    }
    // A finger to `dx` pixels right of the press point (left when negative).
    static void DragTo(float dx) {
        ScriptedTouches::Move(0, kPress + glm::vec2(dx, 0));
        Frames(1, kFrame);
    }
    void Press() {
        ScriptedTouches::Down(0, kPress);
        Frames(1, kFrame);
    }
    // C++ stand-ins for the script's callbacks.
    void Listen(std::vector<int32_t> choices) {
        touch_->onEnter = [this, choices] {
            log_.push_back("enter");
            return choices;
        };
        touch_->onChange = [this](int32_t v) { log_.push_back(std::to_string(v)); };
        touch_->onExit = [this] { log_.push_back("exit"); };
    }
    std::shared_ptr<engine::GameObject> canvas_;
    CombatTouch* touch_ = nullptr;
    std::vector<std::string> log_;
};

TEST_F(CombatTouchTest, ADragWalksThroughTheScriptsChoicesPastTheDeadBand) {
    lua::LuaEnv env;
    env.SetGlobal("touch", touch_);
    auto r = env.DoString(R"(
        heard = {}
        touch.onEnter = function() heard[#heard + 1] = "enter"; return {-3, 5, -1, -7} end
        touch.onChange = function(v) heard[#heard + 1] = tostring(v) end
        touch.onExit = function() heard[#heard + 1] = "exit" end
        touch.centerData = 99
    )");
    ASSERT_TRUE(r.ok) << r.error;
    auto heard = [&] { return env.GetGlobal<std::vector<std::string>>("heard"); };
    Press();
    DragTo(-10);
    DragTo(-20);
    EXPECT_TRUE(heard().empty()) << "20 pixels or less open nothing";
    DragTo(-50);  // 30 beyond the band: slot 0 of 3 (33.3 pixels each)
    EXPECT_EQ(heard(), (std::vector<std::string>{"enter", "-7"})) << "left holds -7, -1, -3 (latest first)";
    EXPECT_EQ(touch_->leftDataList, (std::vector<int32_t>{-7, -1, -3}));
    EXPECT_EQ(touch_->rightDataList, (std::vector<int32_t>{5}));
    DragTo(-80);   // 60 beyond: slot 1
    DragTo(-200);  // capped at the whole list: slot 2
    DragTo(-190);  // moving within the last slot changes nothing
    DragTo(0);     // back in the band: the centre value
    DragTo(60);
    EXPECT_EQ(heard(), (std::vector<std::string>{"enter", "-7", "-1", "-3", "99", "5"}));
    Frames(6, kFrame);  // resting 0.75 s
    EXPECT_EQ(heard().back(), "5");
    Frames(1, kFrame);
    EXPECT_EQ(heard().back(), "exit") << "closed after resting for the timeout";
    EXPECT_EQ(touch_->index_L, -1);
    EXPECT_EQ(touch_->index_R, -1);
    ScriptedTouches::Up(0);
    Frames(2, kFrame);
    EXPECT_EQ(heard().size(), 7u) << "a closed selection is not closed again";
}

TEST_F(CombatTouchTest, SlotsOfTheLeftListByDragDistance) {
    struct Case {
        float drag;
        std::vector<std::string> heard;
    };
    // Four left choices of 25 pixels each beyond the 20-pixel band.
    const Case cases[] = {
        {-50, {"enter", "-2"}},
        {-80, {"enter", "-3"}},
        {-200, {"enter", "-4"}},
        {-45, {"enter", "-1", "-2"}},  // on a boundary: both, the lower first; the higher stays
        {-21, {"enter", "-1"}},
    };
    for (const Case& c : cases) {
        log_.clear();
        Listen({-4, -3, -2, -1});
        Press();
        DragTo(c.drag);
        EXPECT_EQ(log_, c.heard) << c.drag;
        ScriptedTouches::Up(0);
        Frames(2, kFrame);
    }
    Press();
    DragTo(-45);
    EXPECT_EQ(touch_->index_L, 1);
}

TEST_F(CombatTouchTest, ReleasingClosesTheSelectionOnce) {
    Listen({-1, 2});
    Press();
    DragTo(40);
    EXPECT_TRUE(touch_->bEnterSel);
    ScriptedTouches::Up(0);
    Frames(1, kFrame);
    EXPECT_EQ(log_, (std::vector<std::string>{"enter", "2", "exit"}));
    EXPECT_FALSE(touch_->bEnterSel);
    Frames(1, kFrame);
    EXPECT_EQ(touch_->index_R, -1) << "the frame after the release resets the indexes";
    EXPECT_EQ(log_.size(), 3u);
}

TEST_F(CombatTouchTest, ASideWithNothingToChooseCountsAsTheCentre) {
    Listen({3});
    Press();
    DragTo(50);   // opens, chooses 3
    DragTo(-50);  // the left list is empty while open: back to the centre
    DragTo(-60);
    EXPECT_EQ(log_, (std::vector<std::string>{"enter", "3", "0"}));
}

TEST_F(CombatTouchTest, MovesUpToIgnoreDisCountAsRest) {
    // Each case jitters the finger by `step` pixels every frame after a drag.
    struct Case {
        float step;
        bool closes;
    } cases[] = {{1.0f, true}, {2.0f, true}, {3.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        log_.clear();
        Listen({-1});
        Press();
        DragTo(-40);
        for (int i = 0; i < 6; ++i) DragTo(i % 2 ? -40.0f : -40.0f - c.step);  // 0.75 s
        EXPECT_TRUE(touch_->bEnterSel) << "the rest is counted up to the frame that closes";
        DragTo(-40.0f - c.step);
        EXPECT_EQ(touch_->bEnterSel, !c.closes);
        const std::vector<std::string> closed{"enter", "-1", "exit"}, open{"enter", "-1"};
        EXPECT_EQ(log_, c.closes ? closed : open) << "small moves choose nothing";
        ScriptedTouches::Up(0);
        Frames(2, kFrame);
    }
}

TEST_F(CombatTouchTest, ACallbackThatReopensTheSelectionMidWalkDoesNotBreakIt) {
    // On a slot boundary one frame tells two choices; the first callback reopens the
    // selection with fewer or more choices. The frame ends on the choices it began
    // with, and the next frame walks the new ones.
    struct Case {
        const char* what;
        std::vector<int32_t> choices, reopened;
        float boundary, next;
        std::vector<std::string> heard, after;
    };
    const Case cases[] = {
        // Four left choices of 25 pixels each: 25 beyond the band is the boundary of slots 0 and 1.
        {"left, fewer", {-4, -3, -2, -1}, {-9}, -45, -60, {"enter", "-1", "enter", "-2"}, {"-9"}},
        // Seven left choices -7, -5, -6, -1, ...: 40 beyond the band is slot 2.
        {"left, more", {-4, -3, -2, -1}, {-4, -3, -2, -1, -6, -5, -7}, -45, -60, {"enter", "-1", "enter", "-2"}, {"-6"}},
        {"right, fewer", {1, 2, 3, 4}, {9}, 45, 60, {"enter", "1", "enter", "2"}, {"9"}},
        {"right, more", {1, 2, 3, 4}, {5, 6, 7, 8, 1, 2, 3}, 45, 60, {"enter", "1", "enter", "2"}, {"7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_.clear();
        std::vector<int32_t> supply = c.choices;
        touch_->onEnter = [this, &supply] {
            log_.push_back("enter");
            return supply;
        };
        touch_->onChange = [this, &supply, &c](int32_t v) {
            log_.push_back(std::to_string(v));
            if (supply == c.reopened) return;
            supply = c.reopened;
            touch_->OnEnterSelection();
        };
        touch_->onExit = [this] { log_.push_back("exit"); };
        Press();
        DragTo(c.boundary);
        EXPECT_EQ(log_, c.heard);
        EXPECT_EQ(c.boundary < 0 ? touch_->index_L : touch_->index_R, 1) << "the higher slot stays chosen";
        log_.clear();
        DragTo(c.next);
        EXPECT_EQ(log_, c.after);
        ScriptedTouches::Up(0);
        Frames(2, kFrame);
    }
    touch_->onEnter = nullptr;
    touch_->onChange = nullptr;
    touch_->onExit = nullptr;
}

}  // namespace
