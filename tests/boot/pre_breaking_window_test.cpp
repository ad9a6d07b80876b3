// The notice dialog on the sample's layout: the forms of ShowBreakingInfo,
// listeners that accumulate, closing, and no dialog once the template is gone.
#include "boot/pre_breaking_window.h"

#include "boot_ui_fixture.h"
#include "engine/ui/button.h"

namespace boot_ui_test {
namespace {

using engine::ui::Click;

constexpr const char* kConfirm = "UI/Canvas/prebreaking/Buttons/Confirm";
constexpr const char* kCancel = "UI/Canvas/prebreaking/Buttons/Cancel";

using PreBreakingWindowTest = BootUiTest;

TEST_F(PreBreakingWindowTest, OneButtonFormHidesCancelAndClickingDoesNotClose) {
    PreBreakingWindow* w = PreBreakingWindow::ShowBreakingWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->gameObject()->activeInHierarchy());
    EXPECT_EQ(w->transform()->parent()->gameObject(), Find("UI/Canvas"));
    engine::GameObject* original = Find("UI/Canvas/prebreaking");
    EXPECT_NE(original, w->gameObject());
    EXPECT_FALSE(original->activeSelf());  // the template stays inactive

    int confirmed = 0;
    w->ShowBreakingInfo("Title", "Body", "OK", [&] { ++confirmed; });
    ASSERT_TRUE(w->title() && w->content());
    EXPECT_EQ(w->title()->text, "Title");
    EXPECT_EQ(w->content()->text, "Body");
    EXPECT_EQ(w->transform()->Find("Buttons/Confirm/Text")->gameObject()->GetComponent<engine::ui::Text>()->text, "OK");
    EXPECT_FALSE(w->cancel()->gameObject()->activeSelf());
    EXPECT_FALSE(Click(kCancel));

    EXPECT_TRUE(Click(kConfirm));
    EXPECT_EQ(confirmed, 1);
    Frames(1, 1.0f / 60.0f);
    EXPECT_FALSE(w->IsDestroyed());  // the callback decides

    // The two-button form does not bring a hidden cancel back.
    w->ShowBreakingInfo("T", "C", "Yes", "No", nullptr, nullptr);
    EXPECT_FALSE(w->cancel()->gameObject()->activeSelf());
}

TEST_F(PreBreakingWindowTest, ListenersAccumulateUntilCleared) {
    PreBreakingWindow* w = PreBreakingWindow::ShowBreakingWindow();
    ASSERT_NE(w, nullptr);
    std::string calls;
    w->ShowBreakingInfo("T", "C", "Yes", "No", [&] { calls += "c1 "; }, [&] { calls += "x1 "; });
    w->ShowBreakingInfo([&] { calls += "c2 "; }, nullptr);  // texts as they are, a null cancel
    EXPECT_EQ(w->title()->text, "T");
    EXPECT_TRUE(Click(kConfirm));
    EXPECT_EQ(calls, "c1 c2 ");
    EXPECT_TRUE(Click(kCancel));
    EXPECT_EQ(calls, "c1 c2 x1 ");

    w->RefreshWindowOnClick([&] { calls += "r "; }, nullptr);
    calls.clear();
    Click(kConfirm);
    EXPECT_EQ(calls, "c1 c2 r ");

    w->ClearWindowOnClick();
    calls.clear();
    Click(kConfirm);
    Click(kCancel);
    EXPECT_EQ(calls, "");
}

TEST_F(PreBreakingWindowTest, CloseMeAndCloseAllLeaveTheTemplate) {
    PreBreakingWindow* a = PreBreakingWindow::ShowBreakingWindow();
    PreBreakingWindow* b = PreBreakingWindow::ShowBreakingWindow();
    PreBreakingWindow* c = PreBreakingWindow::ShowBreakingWindow();
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a, b);
    a->ShowBreakingInfo("T", "C", "OK", [a] { a->CloseMe(); });
    engine::Ref<PreBreakingWindow> ra(a), rb(b), rc(c);
    EXPECT_TRUE(Click(kConfirm));  // the first live dialog is a
    Frames(1, 1.0f / 60.0f);
    EXPECT_FALSE(ra);
    EXPECT_TRUE(rb);

    PreBreakingWindow::CloseBreakingWindow();
    Frames(1, 1.0f / 60.0f);
    EXPECT_FALSE(rb);
    EXPECT_FALSE(rc);
    EXPECT_NE(Find("UI/Canvas/prebreaking"), nullptr);
    EXPECT_NE(PreBreakingWindow::ShowBreakingWindow(), nullptr);  // the template still serves
}

TEST_F(PreBreakingWindowTest, NoDialogOnceTheTemplateIsGone) {
    PreBreakingWindow* open = PreBreakingWindow::ShowBreakingWindow();
    ASSERT_NE(open, nullptr);
    // What the host's CloseBootScreen does with the notice window.
    engine::Destroy(Find("UI/Canvas/prebreaking"));
    engine::Ref<PreBreakingWindow> dialog(open);
    Frames(1, 1.0f / 60.0f);  // destroys take effect at the end of the frame
    EXPECT_TRUE(dialog);  // the template went, not the dialog beside it
    EXPECT_EQ(PreBreakingWindow::ShowBreakingWindow(), nullptr);
}

TEST_F(PreBreakingWindowTest, ContentAlignmentInTheEnginesOrder) {
    PreBreakingWindow* w = PreBreakingWindow::ShowBreakingWindow();
    ASSERT_NE(w, nullptr);
    using engine::ui::TextAnchor;
    const std::pair<int, TextAnchor> cases[] = {
        {0, TextAnchor::UpperLeft},   {2, TextAnchor::UpperRight}, {4, TextAnchor::MiddleCenter},
        {6, TextAnchor::LowerLeft},   {8, TextAnchor::LowerRight}, {9, TextAnchor::UpperLeft},
        {-1, TextAnchor::UpperLeft},
    };
    for (const auto& [value, expected] : cases) {
        w->SetContentTextAlign(value);
        EXPECT_EQ(w->content()->alignment, expected) << value;
    }
}

}  // namespace
}  // namespace boot_ui_test
