// GHelper.RayCastUI: whether a screen point lands on the interface of
// "UI/Canvas", where item templates let touches through.
#include <gtest/gtest.h>

#include "core/ghelper_ui.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "support/lua_test.h"

namespace {

using engine::GameObject;
using engine::ui::RectTransform;

// Builds a small interface under "UI/Canvas" and a second canvas beside it. The root objects are
// held here and released before the engine is reset, so none of them is carried into the next
// test.
class RayCastUITest : public testing_support::LuaTest {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        ui_ = GameObject::Create("UI");
        canvas_ = Canvas("Canvas", &ui_->transform());
        // The screen is 1920 x 1080; elements are centred on their canvas.
        Element(canvas_.get(), "Button", {200, 100}, {0, 0});
        // With the screen centre at (960, 540), this one is centred at (360, 540) and covers x
        // from 260 to 460.
        Element(canvas_.get(), "ItemTemplate", {200, 100}, {-600, 0});
        // The cell covers x from 1460 to 1660 and its label only 1510 to 1610, which leaves a
        // strip on each side where the cell itself is on top.
        GameObject* cell = Element(canvas_.get(), "Cell", {200, 100}, {600, 0});
        Element(cell, "LabelTemplateText", {100, 50}, {0, 0});  // the topmost there
        overlay_ = Canvas("Overlay", nullptr);
        // The banner is centred at y = 540 + 400 = 940, clear of the elements on the first canvas.
        Element(overlay_.get(), "Banner", {200, 100}, {0, 400});
    }
    void TearDown() override {
        ui_.reset();
        canvas_.reset();
        overlay_.reset();
        engine::Engine::Reset();
    }
    static std::shared_ptr<GameObject> Canvas(const char* name, engine::Transform* parent) {
        auto go = GameObject::Create(name, parent);
        go->AddComponent<engine::ui::Canvas>();
        go->AddComponent<RectTransform>();
        return go;
    }
    static GameObject* Element(GameObject* parent, const char* name, glm::vec2 size, glm::vec2 at) {
        auto go = GameObject::Create(name, &parent->transform());
        auto* r = go->AddComponent<RectTransform>();
        r->sizeDelta = size;
        r->anchoredPosition = at;
        go->AddComponent<engine::ui::Image>();
        // The local reference ends here, so the returned pointer is good only while the engine
        // keeps the object under its parent.
        return go.get();
    }
    std::shared_ptr<GameObject> ui_, canvas_, overlay_;
};

TEST_F(RayCastUITest, TrueOverTheInterfaceExceptTemplates) {
    // The topmost element decides: at (1560, 540) the label lies over the cell and the answer is
    // false, though the cell would count by itself, as (1640, 540) shows. The button covers 860 to
    // 1060 by 490 to 590, so (861, 491) is one unit inside its corner. The banner is hit only on
    // the other canvas and gives false.
    struct Case {
        const char* what;
        glm::vec2 point;
        bool hit;
    } cases[] = {
        {"a button", {960, 540}, true},
        {"a button's corner", {861, 491}, true},
        {"nothing", {960, 200}, false},
        {"an item template", {360, 540}, false},
        {"a template child over its cell", {1560, 540}, false},
        {"the cell beside its child", {1640, 540}, true},
        {"another canvas only", {960, 940}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GHelperUI::RayCastUI(c.point.x, c.point.y), c.hit) << c.what;
        // The same point goes through the script binding, which must agree with the C++ call.
        env.SetGlobal("x", c.point.x);
        env.SetGlobal("y", c.point.y);
        EXPECT_EQ(Eval<bool>("GHelper.RayCastUI(x, y)"), c.hit) << c.what << " from a script";
    }
}

TEST_F(RayCastUITest, FalseWithoutTheCanvas) {
    engine::Destroy(ui_.get());
    // A frame has to pass before the destroyed object is gone; the assertion below makes sure the
    // canvas can no longer be found.
    engine::Engine::Step(1.0f / 60.0f);
    ASSERT_EQ(GameObject::Find("UI/Canvas"), nullptr);
    // This is the centre of the button, a hit in the test above, so false here comes from the
    // absent canvas.
    EXPECT_FALSE(GHelperUI::RayCastUI(960, 540));
}

}  // namespace
