// The page view's snapping and scrollbar steps, the pressed look, the clip
// mask's shader values and the ad button's loading state.
#include "engine/events/scripted_touches.h"
#include "engine/render/shader_globals.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "ui/ad_button.h"
#include "ui/button_sprite_swap.h"
#include "ui/page_view.h"
#include "ui/ui_clip_mask.h"
#include "ui_fixture.h"

namespace {

using namespace ui_test;
using engine::ui::ScrollRect;

// Each MakePages call overwrites scroll_ with the newest view's ScrollRect, while changes_
// collects page reports from all the views a test makes, in order, so a repeated report shows up
// as an extra element.
class PageViewTest : public UiTest {
protected:
    // A view 1000 wide over a content of `pages` pages of 1000 each, its left edge at the view's.
    PageView* MakePages(int pages) {
        auto go = GameObject::Create("Pages", &canvas_->transform());
        // The object stays inactive until the content, the ScrollRect and the callback are in
        // place, so what runs on activation meets a finished hierarchy.
        go->SetActive(false);
        go->AddComponent<RectTransform>()->sizeDelta = {1000.0f, 500.0f};
        go->AddComponent<engine::ui::Image>();
        GameObject* content = Element(go.get(), "Content", {1000.0f * float(pages), 500.0f});
        auto* c = content->GetComponent<RectTransform>();
        // Anchors and pivot on the left middle put the content's left edge on the view's and let
        // it grow to the right. Three pages are 3000 wide, which leaves 3000 - 1000 = 2000 to
        // scroll, so normalized 0.5 is 1000.
        c->anchorMin = c->anchorMax = {0.0f, 0.5f};
        c->pivot = {0.0f, 0.5f};
        for (int i = 0; i < pages; ++i) Element(content, "Page" + std::to_string(i), {1000.0f, 500.0f});
        scroll_ = go->AddComponent<ScrollRect>();
        scroll_->content = c;
        scroll_->vertical = false;
        // With inertia off the ScrollRect does not coast after a release, so a movement seen
        // afterwards comes from the page view's own approach.
        scroll_->inertia = false;
        auto* view = go->AddComponent<PageView>();
        view->OnPageChanged = [this](int32_t page) { changes_.push_back(page); };
        go->SetActive(true);
        return view;
    }
    ScrollRect* scroll_ = nullptr;
    std::vector<int32_t> changes_;
};

TEST_F(PageViewTest, PagePositionsSpanTheContent) {
    // With n pages, page i sits at i / (n - 1): 0, 1/2, 1 for three. A single page has no such
    // step, and the list expected for it is {0, 1}. The values are exact in binary, so comparing
    // floats with EXPECT_EQ works.
    EXPECT_EQ(MakePages(3)->posList, (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(MakePages(5)->posList, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(MakePages(1)->posList, (std::vector<float>{0.0f, 1.0f}));
}

TEST_F(PageViewTest, ReleaseSnapsToTheNearestPageAndReportsItOnce) {
    PageView* view = MakePages(3);
    engine::PointerEventData data;
    view->OnBeginDrag(data);
    // 0.4 is 0.1 away from page 1 at 0.5 and 0.4 away from page 0, so the release picks page 1.
    // The report comes from OnEndDrag itself, before a frame has run.
    scroll_->SetHorizontalNormalizedPosition(0.4f);
    view->OnEndDrag(data);
    EXPECT_EQ(changes_, (std::vector<int32_t>{1}));
    EXPECT_FLOAT_EQ(view->targethorizontal, 0.5f);
    // Twenty frames are 0.33 s, past the end of the approach.
    Frames(20, 1.0f / 60.0f);  // the approach ends after 1 / smooting = 0.25 s
    EXPECT_TRUE(view->stopMove);
    EXPECT_NEAR(scroll_->horizontalNormalizedPosition(), 0.5f, 1e-4f);
    EXPECT_EQ(changes_.size(), 1u);

    // The same page again with a move: the approach restarts, nothing is reported.
    view->pageTo(1, true);
    EXPECT_FALSE(view->stopMove);
    // Page 7 does not exist among three pages, so the call reports no change.
    view->pageTo(7, false);
    EXPECT_EQ(changes_.size(), 1u);
    // Without a move the position is set inside the call: no frame runs before the check. The page
    // change is still reported.
    view->pageTo(2, false);
    EXPECT_NEAR(scroll_->horizontalNormalizedPosition(), 1.0f, 1e-4f);
    EXPECT_EQ(changes_, (std::vector<int32_t>{1, 2}));
}

TEST_F(PageViewTest, AFingerDragSnapsWithSensitivity) {
    PageView* view = MakePages(3);
    view->sensitivity = 1.0f;  // the drag carries as far again
    // The view spans x 460..1460 on the screen; drag 400 to the left.
    engine::ScriptedTouches::Down(0, {1200.0f, 540.0f});
    // A scripted touch is seen when a frame runs, so the press and each move get a frame of their
    // own.
    Frames(1, 1.0f / 60.0f);
    for (int i = 1; i <= 8; ++i) {
        // Eight moves of 50 take the finger from x 1200 to 800.
        engine::ScriptedTouches::Move(0, {1200.0f - 50.0f * float(i), 540.0f});
        Frames(1, 1.0f / 60.0f);
    }
    EXPECT_TRUE(view->isDrag);
    const float released = scroll_->horizontalNormalizedPosition();
    EXPECT_NEAR(released, 0.18f, 0.03f);  // 360 of 2000 (the drag starts past the threshold)
    engine::ScriptedTouches::Up(0);
    // Half a second is enough for the 0.25 s approach. The carry decides the page: 0.18 alone
    // would be nearer to 0 than to 0.5, while 0.36 is 0.14 from 0.5.
    Frames(30, 1.0f / 60.0f);
    EXPECT_EQ(changes_, (std::vector<int32_t>{1}));  // 0.18 + 0.18 is nearer 0.5 than 0
    EXPECT_NEAR(scroll_->horizontalNormalizedPosition(), 0.5f, 1e-4f);
}

TEST_F(PageViewTest, ScrollbarSnapsToFiveSteps) {
    PageView* view = MakePages(3);
    auto bar = GameObject::Create("Bar", &canvas_->transform());
    auto* scrollbar = bar->AddComponent<engine::ui::Scrollbar>();
    view->m_Scrollbar = scrollbar;
    scrollbar->SetValue(0.3f);
    view->OnPointerUp();
    // The five steps are 0, 0.25, 0.5, 0.75 and 1; 0.3 is 0.05 from the second and 0.2 from the
    // third.
    EXPECT_FLOAT_EQ(view->mTargetValue, 0.25f);
    Frames(120, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(scrollbar->value(), 0.25f);
    // The flag drops once the bar has reached its target, so the view no longer drives it.
    EXPECT_FALSE(view->mNeedMove);

    view->OnButtonClick(5);
    // Buttons count from 1, so the fifth one stands for the last step, 1.0.
    EXPECT_FLOAT_EQ(view->mTargetValue, 1.0f);
    Frames(6, 1.0f / 60.0f);
    EXPECT_GT(scrollbar->value(), 0.25f);
    EXPECT_LT(scrollbar->value(), 1.0f);  // smoothed, not a jump
    // There is no ninth step: the call logs its marker and leaves the target at 1.0, and the
    // movement already under way still finishes.
    view->OnButtonClick(9);
    EXPECT_TRUE(log_.Contains("!!!!!"));
    EXPECT_FLOAT_EQ(view->mTargetValue, 1.0f);
    Frames(120, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(scrollbar->value(), 1.0f);
}

class WidgetsTest : public UiTest {
protected:
    // A button of 200 x 100 at the screen's centre with an icon child and, optionally, a label.
    GameObject* MakeButton(bool withLabel) {
        auto go = GameObject::Create("Button", &canvas_->transform());
        // Children are created before ButtonSpriteSwap is added and the object activated, so they
        // can be found from the start.
        go->SetActive(false);
        go->AddComponent<RectTransform>()->sizeDelta = {200.0f, 100.0f};
        go->AddComponent<engine::ui::Image>();
        go->AddComponent<engine::ui::Button>();
        // The icon's x is not zero, so a test can tell an offset added to the resting position
        // from a position that was overwritten.
        Element(go.get(), "Icon", {50.0f, 50.0f})->GetComponent<RectTransform>()->anchoredPosition = {-50.0f, 0.0f};
        if (withLabel) Element(go.get(), "Label", {100.0f, 50.0f})->AddComponent<engine::ui::Text>()->color = {0, 0, 0, 1};
        auto* swap = go->AddComponent<ButtonSpriteSwap>();
        swap->pressYOffset = -6.0f;
        swap->pressColor = {1.0f, 0.0f, 0.0f, 1.0f};
        go->SetActive(true);
        return go.get();
    }
    static glm::vec2 At(GameObject* go, const char* child) {
        // The result of Find is used unchecked, so ask only for children that MakeButton made;
        // "Label" exists only when withLabel was true.
        return go->transform().Find(child)->GetComponent<RectTransform>()->anchoredPosition;
    }
};

TEST_F(WidgetsTest, PressedLookFollowsTheFinger) {
    GameObject* button = MakeButton(true);
    Frames(1, 1.0f / 60.0f);
    auto* label = button->transform().Find("Label")->GetComponent<engine::ui::Text>();
    // The button covers x 860..1060 and y 490..590, so 960 and 970 are on it and 1500 is off it.
    engine::ScriptedTouches::Down(0, {960.0f, 540.0f});
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(At(button, "Icon"), glm::vec2(-50.0f, -6.0f));
    EXPECT_EQ(label->color, glm::vec4(1, 0, 0, 1));
    engine::ScriptedTouches::Move(0, {1500.0f, 540.0f});  // off the button
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(At(button, "Icon"), glm::vec2(-50.0f, 0.0f));
    EXPECT_EQ(label->color, glm::vec4(0, 0, 0, 1));
    engine::ScriptedTouches::Move(0, {970.0f, 540.0f});  // back on while still pressed
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(At(button, "Label"), glm::vec2(0.0f, -6.0f));
    engine::ScriptedTouches::Up(0);
    Frames(2, 1.0f / 60.0f);
    EXPECT_EQ(At(button, "Label"), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(label->color, glm::vec4(0, 0, 0, 1));

    button->GetComponent<engine::ui::Button>()->interactable = false;
    engine::ScriptedTouches::Down(0, {960.0f, 540.0f});
    Frames(1, 1.0f / 60.0f);
    EXPECT_EQ(At(button, "Icon"), glm::vec2(-50.0f, 0.0f));
    // A button that is not interactable does not even record the press, unlike the one without a
    // label in the next test, which records it and only leaves the look alone.
    EXPECT_FALSE(button->GetComponent<ButtonSpriteSwap>()->isPressDown);
}

TEST_F(WidgetsTest, AButtonWithoutALabelShowsNoPressedLook) {
    GameObject* button = MakeButton(false);
    Frames(1, 1.0f / 60.0f);
    engine::ScriptedTouches::Down(0, {960.0f, 540.0f});
    Frames(1, 1.0f / 60.0f);
    // The press is tracked, but the icon does not move: without a label the whole pressed look is
    // left out, the offset of other children included.
    EXPECT_TRUE(button->GetComponent<ButtonSpriteSwap>()->isPressDown);
    EXPECT_EQ(At(button, "Icon"), glm::vec2(-50.0f, 0.0f));
}

TEST_F(WidgetsTest, ClipMaskPublishesItsCornersAndTheUnscaledTime) {
    GameObject* mask = Element(canvas_.get(), "Mask", {400.0f, 200.0f});
    mask->AddComponent<UIClipMask>();
    // With the scale at zero, scaled time stands still, so the 3 x 0.5 = 1.5 s expected below can
    // only come from the unscaled clock.
    engine::Time::SetTimeScale(0.0f);
    Frames(3, 0.5f);
    // The corners are in screen units: a 400 x 200 mask centred on (960, 540) spans 960 -+ 200 and
    // 540 -+ 100.
    EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat("_CornerMinX"), 760.0f);
    EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat("_CornerMinY"), 440.0f);
    EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat("_CornerMaxX"), 1160.0f);
    EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat("_CornerMaxY"), 640.0f);
    EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat("_UnscaleTime"), 1.5f);
}

TEST_F(WidgetsTest, AdButtonLoadingRules) {
    auto go = GameObject::Create("Ad", &canvas_->transform());
    go->SetActive(false);
    auto loading = GameObject::Create("Loading", &go->transform());
    // The indicator starts hidden and exists before AdButton is activated, so it is SetIsLoading
    // that shows it.
    loading->SetActive(false);
    auto* ad = go->AddComponent<AdButton>();
    go->SetActive(true);

    ad->SetIsLoading(true);
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_FALSE(ad->IsInteractable());
    EXPECT_TRUE(ad->rotating());
    // It turns with unscaled time: a stopped game clock does not stop it.
    engine::Time::SetTimeScale(0.0f);
    Frames(1, 0.5f);
    // 90 degrees after 0.5 s means a turn of 180 degrees per second.
    EXPECT_NEAR(loading->transform().localEulerAngles().z, 90.0f, 0.5f);
    ad->SetInteractable(true);  // still loading: stays disabled
    EXPECT_FALSE(ad->IsInteractable());
    ad->SetAvoidAd(true);  // usable without the ad, no indicator
    EXPECT_FALSE(loading->activeSelf());
    EXPECT_TRUE(ad->IsInteractable());
    EXPECT_FALSE(ad->rotating());
    ad->SetInteractable(true);  // avoidAd does not lift the loading rule of interactable
    EXPECT_FALSE(ad->IsInteractable());
    // The end of loading makes the button usable by itself, with no further SetInteractable call.
    ad->SetIsLoading(false);
    EXPECT_TRUE(ad->IsInteractable());
    ad->SetInteractable(false);
    EXPECT_FALSE(ad->IsInteractable());

    // Without a "Loading" child the rules still hold.
    auto bare = GameObject::Create("Bare", &canvas_->transform());
    auto* plain = bare->AddComponent<AdButton>();
    plain->SetIsLoading(true);
    EXPECT_FALSE(plain->IsInteractable());
    // The rotation needs an indicator to turn, so it stays off here although the button is
    // loading.
    EXPECT_FALSE(plain->rotating());
}

TEST_F(WidgetsTest, ScriptsSeeTheAdButtonRules) {
    auto go = GameObject::Create("Ad", &canvas_->transform());
    auto* ad = go->AddComponent<AdButton>();
    env().SetGlobal("ad", ad);
    auto r = env().DoString<std::string>(R"(
        ad.isLoading = true
        ad.interactable = true
        local whileLoading = ad.interactable
        ad.avoidAd = true
        return tostring(whileLoading) .. " " .. tostring(ad.interactable) .. " " .. tostring(ad.isLoading))");
    ASSERT_TRUE(r.ok) << r.error;
    // In order: interactable = true is refused while loading, avoidAd then enables the button, and
    // isLoading is still true because avoidAd does not clear it.
    EXPECT_EQ(r.value, "false true true");
}

}  // namespace
