// Canvas scaling and rectangle layout, the numbers a renderer would draw with.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/canvas_scaler.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/object_template.h"
#include "engine/settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "support/engine_fixture.h"
#include "support/test_env.h"

namespace {

using engine::CanvasScaler;
using engine::Rect;
using engine::ui::RectTransform;

// One row of the table below. The expected factor holds for the reference resolution of 1920 x
// 1080 set in the loop, and the text in what names the row when a check fails.
struct ScaleCase {
    const char* what;
    CanvasScaler::ScaleMode mode;
    CanvasScaler::ScreenMatchMode match;
    float matchWidthOrHeight;
    glm::vec2 screen;
    float expected;
};

TEST(CanvasScalerTest, ScaleFactorByModeAndScreen) {
    using M = CanvasScaler::ScaleMode;
    using S = CanvasScaler::ScreenMatchMode;
    // Each row comes down to two ratios, width / 1920 and height / 1080. For 960 x 1080 they are
    // 0.5 and 1: expand takes the smaller, shrink the larger. For 3840 x 540 they are 2 and 0.5,
    // whose logarithms cancel half way and give 1, where a plain average would give 1.25. A screen
    // of no width gives 1, not 0.
    const ScaleCase cases[] = {
        {"expand: wider screen keeps the height", M::ScaleWithScreenSize, S::Expand, 0, {2400, 1080}, 1.0f},
        {"expand: taller screen keeps the width", M::ScaleWithScreenSize, S::Expand, 0, {1920, 1440}, 1.0f},
        {"expand: the smaller ratio", M::ScaleWithScreenSize, S::Expand, 0, {960, 1080}, 0.5f},
        {"shrink: the larger ratio", M::ScaleWithScreenSize, S::Shrink, 0, {960, 1080}, 1.0f},
        {"match width", M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0, {3840, 1080}, 2.0f},
        {"match height", M::ScaleWithScreenSize, S::MatchWidthOrHeight, 1, {3840, 1080}, 1.0f},
        {"half way blends logarithms", M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0.5f, {3840, 540},
         1.0f},
        {"match beyond 1 is clamped", M::ScaleWithScreenSize, S::MatchWidthOrHeight, 7, {3840, 540}, 0.5f},
        {"constant pixel size", M::ConstantPixelSize, S::Expand, 0, {3840, 2160}, 1.5f},
        {"degenerate screen", M::ScaleWithScreenSize, S::Expand, 0, {0, 1080}, 1.0f},
    };
    for (const ScaleCase& c : cases) {
        CanvasScaler scaler;
        scaler.uiScaleMode = c.mode;
        scaler.screenMatchMode = c.match;
        scaler.matchWidthOrHeight = c.matchWidthOrHeight;
        scaler.referenceResolution = {1920, 1080};
        // Set for every row, but only the constant pixel size mode returns it; the expected values
        // of the other rows show that they do not use it.
        scaler.scaleFactor = 1.5f;
        EXPECT_NEAR(scaler.ComputeScaleFactor(c.screen), c.expected, 1e-5f) << c.what;
    }
}

class RectLayoutTest : public testing_support::EngineTest {
protected:
    // Set before each test, because the resolution is global and the canvas test below changes it.
    void SetUp() override { engine::Screen::SetResolution(2400, 1080); }
};

// The size is the anchor span times the parent's size plus sizeDelta. The lower-left corner is the
// anchor point plus anchoredPosition minus pivot times size. For the lower-right row, x is 500 -
// 24 - 480 = -4 and y is -250 + 16 = -234.
struct LayoutCase {
    const char* what;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expectedInParent;  // parent is 1000 x 500 with its lower-left corner at (-500, -250)
};

TEST_F(RectLayoutTest, RectInParentFromAnchorsPivotAndOffsets) {
    const LayoutCase cases[] = {
        {"centred fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {-100, -50, 200, 100}},
        {"moved by the anchored position", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {200, 100},
         {-90, -70, 200, 100}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {-480, -240, 960, 480}},
        {"left-pinned bar, pivot on its left", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {300, 24},
         {-500, -12, 300, 24}},
        {"lower-right corner", {1, 0}, {1, 0}, {1, 0}, {-24, 16}, {480, 40}, {-4, -234, 480, 40}},
        {"stretched across the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 96}, {-500, 154, 1000, 96}},
    };
    auto parent = engine::GameObject::Create("parent");
    auto* parentRect = parent->AddComponent<RectTransform>();
    parentRect->sizeDelta = {1000, 500};
    auto child = engine::GameObject::Create("child", &parent->transform());
    auto* r = child->AddComponent<RectTransform>();
    // One child serves all rows. Each pass writes all five layout fields, so nothing carries over
    // from the row before.
    for (const LayoutCase& c : cases) {
        r->anchorMin = c.anchorMin;
        r->anchorMax = c.anchorMax;
        r->pivot = c.pivot;
        r->anchoredPosition = c.anchoredPosition;
        r->sizeDelta = c.sizeDelta;
        EXPECT_EQ(r->RectInParent(), c.expectedInParent) << c.what;
        EXPECT_EQ(r->size(), glm::vec2(c.expectedInParent.width, c.expectedInParent.height)) << c.what;
    }
}

TEST_F(RectLayoutTest, OffsetsAndSizeWithCurrentAnchorsKeepTheOtherEdge) {
    auto parent = engine::GameObject::Create("parent");
    parent->AddComponent<RectTransform>()->sizeDelta = {1000, 500};
    auto child = engine::GameObject::Create("child", &parent->transform());
    auto* r = child->AddComponent<RectTransform>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    // Moves only the lower-left corner, from (-500, -250) to (-490, -230). The next call moves
    // only the upper-right one, from (500, 250) to (470, 210), which leaves 960 x 440.
    r->SetOffsetMin({10, 20});
    r->SetOffsetMax({-30, -40});
    EXPECT_EQ(r->RectInParent(), (Rect{-490, -230, 960, 440}));

    // A stretched element resized to 400 wide: the anchors stay, the size delta takes the rest.
    r->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 400);
    // The anchors still span the parent's 1000, so a width of 400 means a size delta of -600. The
    // height is on the other axis and keeps its 440.
    EXPECT_FLOAT_EQ(r->size().x, 400);
    EXPECT_FLOAT_EQ(r->size().y, 440);
}

TEST_F(RectLayoutTest, TheCanvasRectIsTheScreenInCanvasUnits) {
    testing_support::LogCapture log;
    auto tree = engine::ObjectTemplate::Parse(R"({
      "name": "Canvas",
      "components": [
        {"type": "Canvas"},
        {"type": "CanvasScaler", "fields": {"referenceResolution": [1920, 1080], "screenMatchMode": 1}},
        {"type": "RectTransform"}
      ],
      "children": [{"name": "panel", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}]}]
    })", "canvas");
    ASSERT_NE(tree, nullptr);
    auto canvas = tree->Instantiate(nullptr);
    ASSERT_NE(canvas, nullptr);
    // 2400 x 1080 against 1920 x 1080 by the smaller ratio: scale 1, the canvas is 2400 wide.
    EXPECT_FLOAT_EQ(canvas->GetComponent<engine::ui::Canvas>()->scaleFactor(), 1.0f);
    auto* panel = canvas->transform().Find("panel")->gameObject()->GetComponent<RectTransform>();
    // The panel is stretched over the canvas with no margin, so its size is the canvas size: the
    // screen divided by the scale factor.
    EXPECT_EQ(panel->size(), glm::vec2(2400, 1080));

    engine::Screen::SetResolution(960, 1080);  // half the reference width: scale 0.5
    // The ratios are now 0.5 and 1, and the smaller one wins: 960 / 0.5 = 1920 and 1080 / 0.5 =
    // 2160. No frame runs in between, so the size must follow the new resolution when it is asked
    // for.
    EXPECT_EQ(panel->size(), glm::vec2(1920, 2160));
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
