// Pointer events from touches: the UI hit test picks the topmost element, the
// handlers are found up the hierarchy, clicks need the finger to end over the
// pressed element, drags start past the threshold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/events/event_handlers.h"
#include "engine/events/event_system.h"
#include "engine/events/scripted_touches.h"
#include "engine/events/ui_raycast.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "support/engine_fixture.h"

namespace {

using engine::GameObject;

// Implements all six pointer interfaces and appends "<object name>.<event>" to a journal, so a
// test can compare the exact order of events. The journal belongs to the fixture and must outlive
// the component.
class AllHandlers : public engine::Component,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler,
                    public engine::IPointerClickHandler,
                    public engine::IBeginDragHandler,
                    public engine::IDragHandler,
                    public engine::IEndDragHandler {
public:
    explicit AllHandlers(std::vector<std::string>* j) : j_(j) {}
    void OnPointerDown(const engine::PointerEventData&) override { Note("Down"); }
    void OnPointerUp(const engine::PointerEventData&) override { Note("Up"); }
    void OnPointerClick(const engine::PointerEventData&) override { Note("Click"); }
    void OnBeginDrag(const engine::PointerEventData&) override { Note("BeginDrag"); }
    void OnDrag(const engine::PointerEventData&) override { Note("Drag"); }
    void OnEndDrag(const engine::PointerEventData&) override { Note("EndDrag"); }

private:
    void Note(const std::string& e) { j_->push_back(name() + "." + e); }
    std::vector<std::string>* j_;
};

class PointerEventsTest : public testing_support::EngineTest {
protected:
    GameObject* Canvas(const std::string& name, int32_t order = 0) {
        auto c = GameObject::Create(name);
        c->AddComponent<engine::ui::Canvas>()->sortingOrder = order;
        c->AddComponent<engine::ui::RectTransform>();
        return c.get();
    }
    // An element of `size` whose centre sits `offset` from the parent's centre.
    GameObject* Element(GameObject* parent, const std::string& name, glm::vec2 offset, glm::vec2 size) {
        auto go = GameObject::Create(name, &parent->transform());
        auto* r = go->AddComponent<engine::ui::RectTransform>();
        r->anchoredPosition = offset;
        r->sizeDelta = size;
        go->AddComponent<engine::ui::Image>();
        return go.get();
    }
    std::vector<std::string> j;
};

// The canvas centre is at screen (960, 540). In x, Back spans 760 to 1160, Front 1010 to 1110 and
// Inner 1070 to 1090, so each probe point is covered by a known set of elements.
TEST_F(PointerEventsTest, HitTestPicksTheTopmostTarget) {
    GameObject* low = Canvas("Low", 0);
    GameObject* back = Element(low, "Back", {0, 0}, {400, 400});
    GameObject* front = Element(low, "Front", {100, 0}, {100, 100});
    GameObject* inner = Element(front, "Inner", {20, 0}, {20, 20});  // at screen (960+120, 540)
    EXPECT_EQ(engine::EventSystem::RaycastAt({960, 540}), back);
    EXPECT_EQ(engine::EventSystem::RaycastAt({1060, 540}), front) << "later sibling draws over";
    EXPECT_EQ(engine::EventSystem::RaycastAt({1080, 540}), inner) << "children draw over parents";
    const engine::Rect r = engine::UIRaycast::ScreenRect(*inner->GetComponent<engine::ui::RectTransform>());
    // Offsets add up through the parents: 960 + 100 + 20 = 1080 is the centre, and half the size
    // of 20 off each axis gives the corner (1070, 530).
    EXPECT_EQ(r, (engine::Rect{1070, 530, 20, 20}));
    EXPECT_EQ(engine::EventSystem::RaycastAt({100, 100}), nullptr);

    // Inner stays active and visible but lets the touch through to its parent, which also covers
    // this point.
    inner->GetComponent<engine::ui::Image>()->raycastTarget = false;
    EXPECT_EQ(engine::EventSystem::RaycastAt({1080, 540}), front) << "not a raycast target";
    front->SetActive(false);
    EXPECT_EQ(engine::EventSystem::RaycastAt({1060, 540}), back) << "inactive elements take no touches";

    // Popup covers the same centre point as Back, so the order of 5 against 0 decides.
    GameObject* high = Canvas("High", 5);
    GameObject* popup = Element(high, "Popup", {0, 0}, {50, 50});
    EXPECT_EQ(engine::EventSystem::RaycastAt({960, 540}), popup) << "the higher sorting order wins";
}

TEST_F(PointerEventsTest, TapClicksAndReleaseElsewhereDoesNot) {
    GameObject* button = Element(Canvas("C"), "Button", {0, 0}, {200, 100});
    button->AddComponent<AllHandlers>(&j);
    Element(button, "Label", {0, 0}, {50, 20});  // its handlers are the button's

    engine::ScriptedTouches::Queue({{0.0f, 0, engine::TouchPhase::Began, {960, 540}},
                                    {0.0f, 0, engine::TouchPhase::Ended, {960, 540}}});
    Frames(1, 0.1f);
    EXPECT_EQ(j, (std::vector<std::string>{"Button.Down"})) << "down and up of one frame come a frame apart";
    Frames(1, 0.1f);
    EXPECT_EQ(j, (std::vector<std::string>{"Button.Down", "Button.Up", "Button.Click"}));

    j.clear();
    engine::ScriptedTouches::Down(0, {960, 540});
    Frames(1, 0.1f);
    engine::ScriptedTouches::Up(0, {10, 10});
    Frames(1, 0.1f);
    EXPECT_EQ(j, (std::vector<std::string>{"Button.Down", "Button.Up"})) << "released outside: no click";

    j.clear();
    engine::ScriptedTouches::Queue({{0.0f, 3, engine::TouchPhase::Began, {960, 540}},
                                    {0.1f, 3, engine::TouchPhase::Canceled, {960, 540}}});
    Frames(3, 0.1f);
    EXPECT_EQ(j, (std::vector<std::string>{"Button.Down", "Button.Up"})) << "a canceled touch does not click";
}

TEST_F(PointerEventsTest, DragStartsPastTheThresholdAndEndsAfterUp) {
    GameObject* handle = Element(Canvas("C"), "Handle", {0, 0}, {100, 100});
    handle->AddComponent<AllHandlers>(&j);
    engine::EventSystem::dragThreshold = 20.0f;
    engine::ScriptedTouches::Queue({{0.0f, 0, engine::TouchPhase::Began, {960, 540}},
                                    {0.1f, 0, engine::TouchPhase::Moved, {975, 540}},
                                    {0.2f, 0, engine::TouchPhase::Moved, {990, 540}},
                                    {0.3f, 0, engine::TouchPhase::Moved, {1500, 540}},
                                    {0.4f, 0, engine::TouchPhase::Ended, {1500, 540}}});
    Frames(6, 0.1f);
    EXPECT_EQ(j, (std::vector<std::string>{"Handle.Down", "Handle.BeginDrag", "Handle.Drag", "Handle.Drag",
                                           "Handle.Up", "Handle.EndDrag"}));
    EXPECT_EQ(engine::ScriptedTouches::fingersDown(), 0);
}

TEST_F(PointerEventsTest, HandlerDestroyingItsObjectMidEventIsSafe) {
    class Destroyer : public engine::Component, public engine::IPointerDownHandler {
    public:
        void OnPointerDown(const engine::PointerEventData&) override { engine::DestroyImmediate(gameObject()); }
    };
    GameObject* button = Element(Canvas("C"), "Button", {0, 0}, {100, 100});
    button->AddComponent<Destroyer>();
    button->AddComponent<AllHandlers>(&j);
    engine::ScriptedTouches::Queue({{0.0f, 0, engine::TouchPhase::Began, {960, 540}},
                                    {0.1f, 0, engine::TouchPhase::Ended, {960, 540}}});
    Frames(3, 0.1f);
    EXPECT_TRUE(j.empty());
}

}  // namespace

// A button clicks on a tap that ends over it, not at the end of a drag across it
// (a flick of the list it sits in), and not while it is not interactable.
TEST_F(PointerEventsTest, TapClicksAButtonButADragOrADisabledButtonDoesNot) {
    GameObject* list = Element(Canvas("C"), "List", {0, 0}, {600, 400});
    list->AddComponent<AllHandlers>(&j);  // drags the list
    GameObject* go = Element(list, "Button", {0, 0}, {200, 100});
    auto* button = go->AddComponent<engine::ui::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Element(go, "Label", {0, 0}, {50, 20});  // the label is hit; the click is the button's

    engine::ScriptedTouches::Queue(
        {{0.0f, 0, engine::TouchPhase::Began, {960, 540}}, {0.1f, 0, engine::TouchPhase::Ended, {962, 540}}});
    Frames(3, 0.1f);
    EXPECT_EQ(clicks, 1) << "a tap";
    j.clear();

    engine::ScriptedTouches::Queue({{0.0f, 0, engine::TouchPhase::Began, {900, 540}},
                                    {0.1f, 0, engine::TouchPhase::Moved, {1020, 540}},
                                    {0.2f, 0, engine::TouchPhase::Ended, {1020, 540}}});
    Frames(4, 0.1f);
    EXPECT_EQ(clicks, 1) << "a drag that ends over the button";
    EXPECT_EQ(j, (std::vector<std::string>{"List.BeginDrag", "List.Drag", "List.Up", "List.EndDrag"}))
        << "the list drags";

    button->interactable = false;
    engine::ScriptedTouches::Queue(
        {{0.0f, 0, engine::TouchPhase::Began, {960, 540}}, {0.1f, 0, engine::TouchPhase::Ended, {960, 540}}});
    Frames(3, 0.1f);
    EXPECT_EQ(clicks, 1) << "not interactable";
}
