// Scroll views under drags: limits by movement type, coasting, normalized
// positions and scrollbars; transparency groups and clip masks in the UI hit
// test; enter and exit events; the UI camera's conversions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/events/event_handlers.h"
#include "engine/events/scripted_touches.h"
#include "engine/events/ui_raycast.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/ui_camera.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::ScriptedTouches;
using engine::ui::RectTransform;
using engine::ui::ScrollRect;

// Builds each scene under one canvas. The expected numbers rest on a 1920 x 1080 screen, so an
// element left at its default place is centred at (960, 540). Value-changed events from the scroll
// view gather in values_.
class ScrollRectTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        canvas_ = GameObject::Create("Canvas");
        canvas_->AddComponent<engine::ui::Canvas>();
        canvas_->AddComponent<RectTransform>();
    }
    void TearDown() override {
        canvas_.reset();
        EngineTest::TearDown();
    }
    // The local owner ends on return, so the raw pointer stays valid only because the parent keeps
    // the child. Pass image for elements that the touches in a test are meant to hit.
    GameObject* Element(GameObject* parent, const std::string& name, glm::vec2 size, bool image = false) {
        auto go = GameObject::Create(name, &parent->transform());
        go->AddComponent<RectTransform>()->sizeDelta = size;
        if (image) go->AddComponent<engine::ui::Image>();
        return go.get();
    }
    // A vertical view of 400 x 500 at the screen's centre (x 760..1160, y 290..790) over a
    // content 2000 high, top edges aligned.
    ScrollRect* MakeScroll(ScrollRect::MovementType type) {
        GameObject* view = Element(canvas_.get(), "View", {400.0f, 500.0f}, true);
        GameObject* content = Element(view, "Content", {400.0f, 2000.0f});
        auto* c = content->GetComponent<RectTransform>();
        // With anchors and pivot at the top centre, an anchored y of 0 aligns the top edges and a
        // larger y moves the content up. The bottom edges meet at 2000 - 500 = 1500, the limit the
        // tests use.
        c->anchorMin = c->anchorMax = {0.5f, 1.0f};
        c->pivot = {0.5f, 1.0f};
        auto* scroll = view->AddComponent<ScrollRect>();
        scroll->content = c;
        scroll->horizontal = false;
        scroll->movementType = type;
        scroll->onValueChanged.Add([this](glm::vec2 v) { values_.push_back(v); });
        return scroll;
    }
    // Presses in one frame, spreads the move evenly over one frame per step, and lifts in a last
    // frame. DragBy(300, 5) moves 60 pixels a frame, from y 400 to y 700. A release after such
    // movement can leave the content coasting if inertia is on.
    static void DragBy(float dy, int steps = 10) {
        ScriptedTouches::Down(0, {960.0f, 400.0f});
        Frames(1, 1.0f / 60.0f);
        for (int i = 1; i <= steps; ++i) {
            ScriptedTouches::Move(0, {960.0f, 400.0f + dy * float(i) / float(steps)});
            Frames(1, 1.0f / 60.0f);
        }
        ScriptedTouches::Up(0);
        Frames(1, 1.0f / 60.0f);
    }
    static float Y(ScrollRect* s) { return s->content->anchoredPosition.y; }

    std::shared_ptr<GameObject> canvas_;
    std::vector<glm::vec2> values_;
};

TEST_F(ScrollRectTest, MovementTypesAtTheEdges) {
    struct Case {
        ScrollRect::MovementType type;
        float dragged;  // upward: past the bottom of the content after 1500
        bool stopsAtEdge, springsBack;
    } cases[] = {
        {ScrollRect::MovementType::Clamped, 1800.0f, true, false},
        {ScrollRect::MovementType::Elastic, 1800.0f, false, true},
        {ScrollRect::MovementType::Unrestricted, 1800.0f, false, false},
    };
    for (const Case& c : cases) {
        // Each case starts from an emptied root and a new canvas, so no view from the case before
        // remains under the touch.
        root_.Clear();
        SetUp();
        ScrollRect* scroll = MakeScroll(c.type);
        // Without inertia nothing but the elastic spring can move the content after the release,
        // so the other two types must stay exactly where they were held.
        scroll->inertia = false;
        ScriptedTouches::Down(0, {960.0f, 300.0f});
        Frames(1, 1.0f / 60.0f);
        for (int i = 1; i <= 20; ++i) {
            // Each of the 20 moves covers 1800 / 20 = 90 pixels. The first only starts the drag,
            // which leaves 19 * 90 = 1710 for the unrestricted case.
            ScriptedTouches::Move(0, {960.0f, 300.0f + c.dragged * float(i) / 20.0f});
            Frames(1, 1.0f / 60.0f);
        }
        const float held = Y(scroll);
        if (c.stopsAtEdge) EXPECT_FLOAT_EQ(held, 1500.0f);
        else if (c.springsBack) {
            EXPECT_GT(held, 1500.0f);
            EXPECT_LT(held, 1500.0f + 290.0f);  // pulled against resistance
        } else EXPECT_NEAR(held, 1800.0f - 90.0f, 1.0f);  // the drag starts at the first move past the threshold
        ScriptedTouches::Up(0);
        // Two seconds give the spring time to settle within half a pixel of the edge.
        Frames(120, 1.0f / 60.0f);
        if (c.springsBack) EXPECT_NEAR(Y(scroll), 1500.0f, 0.5f);
        else EXPECT_FLOAT_EQ(Y(scroll), held);
        EXPECT_FALSE(values_.empty());
        // Emptied for each case, so the check above cannot pass on events from an earlier one.
        values_.clear();
    }
}

TEST_F(ScrollRectTest, InertiaCoastsAndSlowsDown) {
    ScrollRect* scroll = MakeScroll(ScrollRect::MovementType::Clamped);
    DragBy(300.0f, 5);
    const float released = Y(scroll);
    EXPECT_GT(scroll->velocity().y, 0.0f);
    Frames(10, 1.0f / 60.0f);
    const float later = Y(scroll);
    EXPECT_GT(later, released);
    // Ten seconds are ample for the coast to end. The velocity is compared with exactly zero, so
    // slowing down must finish in a full stop and not merely approach it.
    Frames(600, 1.0f / 60.0f);
    EXPECT_EQ(scroll->velocity(), glm::vec2(0.0f));
    const float rest = Y(scroll);
    EXPECT_GT(rest, later);
    EXPECT_LE(rest, 1500.0f);
    // StopMovement ends a coast at once.
    DragBy(200.0f, 4);
    // The release has just left the content free to coast, so an unchanged position ten frames
    // later shows that the velocity is gone.
    scroll->StopMovement();
    const float stopped = Y(scroll);
    Frames(10, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(Y(scroll), stopped);
}

TEST_F(ScrollRectTest, NormalizedPositionScrollbarAndValueChanged) {
    ScrollRect* scroll = MakeScroll(ScrollRect::MovementType::Clamped);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);  // the top
    // The normalized value runs from 1 at the top to 0 at the bottom, so y = (1 - value) * 1500.
    // Here 0 gives 1500, and a y of 750 below reads back as 0.5.
    scroll->SetVerticalNormalizedPosition(0.0f);
    EXPECT_FLOAT_EQ(Y(scroll), 1500.0f);
    ASSERT_EQ(values_.size(), 1u);
    EXPECT_FLOAT_EQ(values_[0].y, 0.0f);
    scroll->SetContentAnchoredPosition({0.0f, 750.0f});
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.5f);
    EXPECT_EQ(values_.size(), 2u);
    scroll->SetContentAnchoredPosition({0.0f, 750.0f});  // no move: no event
    EXPECT_EQ(values_.size(), 2u);

    auto barObject = GameObject::Create("Bar", &canvas_->transform());
    auto* bar = barObject->AddComponent<engine::ui::Scrollbar>();
    // Attaching the bar brings it up to date at once: its value is the current 0.5 and its size
    // the visible share, 500 / 2000 = 0.25.
    scroll->SetVerticalScrollbar(bar);
    EXPECT_FLOAT_EQ(bar->value(), 0.5f);
    EXPECT_FLOAT_EQ(bar->size(), 0.25f);
    // The link works both ways. The bar's 1 sends the content to its top at y 0, and moving the
    // content to 1125 sets the bar to 1 - 1125 / 1500 = 0.25.
    bar->SetValue(1.0f);
    EXPECT_FLOAT_EQ(Y(scroll), 0.0f);
    scroll->SetContentAnchoredPosition({0.0f, 1125.0f});
    EXPECT_FLOAT_EQ(bar->value(), 0.25f);
}

TEST_F(ScrollRectTest, AContentMovedByWritingItsPositionIsReportedOnce) {
    ScrollRect* scroll = MakeScroll(ScrollRect::MovementType::Clamped);
    Frames(1, 1.0f / 60.0f);
    // Drops whatever the setup and the first frame reported, so the counts below start from zero.
    values_.clear();
    // A plain write to the field raises no event by itself; the scroll view has to notice the new
    // position during a later frame.
    scroll->content->anchoredPosition = {0.0f, 750.0f};  // within bounds, not coasting
    Frames(1, 1.0f / 60.0f);
    ASSERT_EQ(values_.size(), 1u) << "reported at the next LateUpdate";
    EXPECT_FLOAT_EQ(values_[0].y, 0.5f);
    Frames(2, 1.0f / 60.0f);
    EXPECT_EQ(values_.size(), 1u) << "once";
    // The call reports the move, and the frames after it must not take the same move for an
    // outside write. The count therefore rises by one, from 1 to 2.
    scroll->SetContentAnchoredPosition({0.0f, 375.0f});
    Frames(2, 1.0f / 60.0f);
    EXPECT_EQ(values_.size(), 2u) << "a move through the scroll view is reported by it alone";
    // This move must also stay hidden from the check that catches direct writes, so two frames
    // pass before the count is compared.
    scroll->SetContentAnchoredPositionWithoutNotify({0.0f, 1125.0f});
    Frames(2, 1.0f / 60.0f);
    EXPECT_EQ(values_.size(), 2u) << "a listener that moved it itself is not told";
    EXPECT_FLOAT_EQ(Y(scroll), 1125.0f);
}

TEST_F(ScrollRectTest, ShortContentCountsAsViewSized) {
    ScrollRect* scroll = MakeScroll(ScrollRect::MovementType::Elastic);
    // Content 300 high in a view of 500 leaves no range to scroll. A position other than 0 is then
    // out of bounds, and the elastic spring pulls it back.
    scroll->content->sizeDelta = {400.0f, 300.0f};
    scroll->inertia = false;
    DragBy(200.0f);
    Frames(120, 1.0f / 60.0f);
    EXPECT_NEAR(Y(scroll), 0.0f, 0.5f);  // pulled back to its top
}

// Writes the object's name before each event, so several elements can share one journal. The
// journal is not owned and must outlive the component.
class Hover : public engine::Component, public engine::IPointerEnterHandler, public engine::IPointerExitHandler {
public:
    explicit Hover(std::vector<std::string>* j) : j_(j) {}
    void OnPointerEnter(const engine::PointerEventData&) override { j_->push_back(name() + ".Enter"); }
    void OnPointerExit(const engine::PointerEventData&) override { j_->push_back(name() + ".Exit"); }

private:
    std::vector<std::string>* j_;
};

TEST_F(ScrollRectTest, GroupsMasksAndHover) {
    GameObject* back = Element(canvas_.get(), "Back", {1000.0f, 1000.0f}, true);
    GameObject* card = Element(canvas_.get(), "Card", {200.0f, 200.0f}, true);
    Element(card, "Child", {100.0f, 100.0f}, true);
    // Back, Card and Child all cover the centre. A child lies in front of its parent and a later
    // sibling in front of an earlier one, so Child is hit first.
    EXPECT_EQ(engine::UIRaycast::Hit({960.0f, 540.0f})->name(), "Child");
    auto* group = card->AddComponent<engine::ui::CanvasGroup>();
    group->alpha = 0.5f;
    // The child has no group of its own; the 0.5 comes from the group on its parent.
    EXPECT_FLOAT_EQ(engine::ui::CanvasGroup::AlphaOf(*card->transform().Find("Child")->gameObject()), 0.5f);
    group->blocksRaycasts = false;
    EXPECT_EQ(engine::UIRaycast::Hit({960.0f, 540.0f}), back);  // touches fall through the group

    // A mask clips its children, for touches too.
    group->blocksRaycasts = true;
    GameObject* masked = Element(canvas_.get(), "Masked", {100.0f, 100.0f}, true);
    masked->AddComponent<engine::ui::RectMask2D>();
    // Wide would span x 660..1260, but the mask lets through only 910..1010. The point at x 1200
    // lies inside Wide and outside the mask, so Back is hit there.
    Element(masked, "Wide", {600.0f, 100.0f}, true);
    EXPECT_EQ(engine::UIRaycast::Hit({960.0f, 540.0f})->name(), "Wide");
    EXPECT_EQ(engine::UIRaycast::Hit({1200.0f, 540.0f}), back);

    std::vector<std::string> j;
    back->AddComponent<Hover>(&j);
    masked->AddComponent<Hover>(&j);
    // The touch lands on Wide, which has no handler, and the enter event reaches its parent
    // Masked. Moving to x 1300 leaves Masked for Back, and lifting the finger ends the hover
    // there.
    ScriptedTouches::Down(0, {960.0f, 540.0f});
    Frames(1, 1.0f / 60.0f);
    ScriptedTouches::Move(0, {1300.0f, 540.0f});
    Frames(1, 1.0f / 60.0f);
    ScriptedTouches::Up(0);
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(j, (std::vector<std::string>{"Masked.Enter", "Masked.Exit", "Back.Enter", "Back.Exit"}));
}

TEST_F(ScrollRectTest, UICameraConversions) {
    GameObject* box = Element(canvas_.get(), "Box", {200.0f, 100.0f});
    // Puts the box's centre at (1060, 540), so it covers x 960..1160 and y 490..590. The points at
    // x 1150 and 1170 below fall on either side of its right edge.
    box->GetComponent<RectTransform>()->anchoredPosition = {100.0f, 0.0f};
    using engine::ui::UICamera;
    const auto& rect = *box->GetComponent<RectTransform>();
    EXPECT_EQ(UICamera::WorldPosition(rect), glm::vec3(1060.0f, 540.0f, 0.0f));
    // Divides by the screen size: 960 / 1920 = 0.5 and 270 / 1080 = 0.25.
    EXPECT_EQ(UICamera::WorldToViewportPoint(nullptr, {960.0f, 270.0f, 0.0f}), glm::vec3(0.5f, 0.25f, 0.0f));
    const auto local = UICamera::ScreenPointToLocalPointInRectangle(rect, {1100.0f, 560.0f});
    ASSERT_TRUE(local.has_value());
    // Measured from the box's centre, which is also its pivot: 1100 - 1060 = 40 and 560 - 540 =
    // 20.
    EXPECT_EQ(*local, glm::vec2(40.0f, 20.0f));
    EXPECT_TRUE(UICamera::RectangleContainsScreenPoint(rect, {1150.0f, 580.0f}));
    EXPECT_FALSE(UICamera::RectangleContainsScreenPoint(rect, {1170.0f, 580.0f}));
}

}  // namespace
