// Buttons clicked by path, labels and pictures as scene descriptions give them.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/object_template.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "support/engine_fixture.h"
#include "support/test_env.h"

namespace {

using engine::ui::Button;

// Captures the log for the whole test, because a click that fails gives its reason only there; the
// return value is false in each case.
class UiControlsTest : public testing_support::EngineTest {
protected:
    // UI/Canvas/dialog/ok with a button; the dialog is active or not.
    Button* MakeDialog(bool active) {
        // The parents are made only on the first call. A second call adds another dialog beside
        // the first, so two buttons share the path UI/Canvas/dialog/ok.
        if (!ui_) {
            ui_ = engine::GameObject::Create("UI");
            canvas_ = engine::GameObject::Create("Canvas", &ui_->transform());
        }
        auto dialog = engine::GameObject::Create("dialog", &canvas_->transform());
        auto ok = engine::GameObject::Create("ok", &dialog->transform());
        // Switching off the dialog makes its ok button inactive through the hierarchy, though the
        // button's own object is left alone. The returned pointer stays valid as long as ui_ keeps
        // the tree alive.
        dialog->SetActive(active);
        return ok->AddComponent<Button>();
    }

    std::shared_ptr<engine::GameObject> ui_, canvas_;
    testing_support::LogCapture log_;
};

TEST_F(UiControlsTest, ClickByPathPressesTheFirstClickableButton) {
    Button* hidden = MakeDialog(false);  // an inactive template comes first
    Button* shown = MakeDialog(true);
    int hiddenClicks = 0, shownClicks = 0;
    hidden->onClick.AddListener([&] { ++hiddenClicks; });
    shown->onClick.AddListener([&] { ++shownClicks; });

    // Both buttons match the path. The search must pass over the one under the inactive dialog
    // instead of stopping at the first match.
    EXPECT_TRUE(engine::ui::Click("UI/Canvas/dialog/ok"));
    EXPECT_EQ(hiddenClicks, 0);
    EXPECT_EQ(shownClicks, 1);

    // Neither button can be pressed now, so the click fails with its own message, distinct from a
    // path with no object and from an object without a button.
    shown->interactable = false;
    EXPECT_FALSE(engine::ui::Click("UI/Canvas/dialog/ok"));
    EXPECT_TRUE(log_.Contains("[UI] Click: the button at UI/Canvas/dialog/ok is not clickable"));
    EXPECT_FALSE(engine::ui::Click("UI/Canvas/nothing"));
    EXPECT_TRUE(log_.Contains("[UI] Click: no object at UI/Canvas/nothing"));
    EXPECT_FALSE(engine::ui::Click("UI/Canvas"));
    EXPECT_TRUE(log_.Contains("[UI] Click: no button at UI/Canvas"));
    EXPECT_EQ(shownClicks, 1);
}

TEST_F(UiControlsTest, ListenersRunInOrderAndCopiesStartWithout) {
    Button* button = MakeDialog(true);
    std::string order;
    button->onClick.AddListener([&] { order += "a"; });
    button->onClick.AddListener([&] {
        order += "b";
        // Added while the listeners are being run. The press must not pick it up, so order is "ab"
        // after it, yet the listener counts at once: a, b and this one make 3, with the null one
        // left out.
        button->onClick.AddListener([&] { order += "late"; });  // from the next click on
    });
    button->onClick.AddListener(nullptr);  // ignored
    EXPECT_TRUE(button->Press());
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(button->onClick.listenerCount(), 3u);

    auto copy = engine::Instantiate(button->gameObject());
    ASSERT_NE(copy, nullptr);
    // Listeners added in code are not carried over to an instantiated copy; its owner has to add
    // its own.
    EXPECT_EQ(copy->GetComponent<Button>()->onClick.listenerCount(), 0u);
    button->onClick.RemoveAllListeners();
    order.clear();
    button->Press();
    EXPECT_EQ(order, "");
}

TEST_F(UiControlsTest, LabelsFromSceneFieldsAndRichText) {
    auto tree = engine::ObjectTemplate::Parse(R"({
      "name": "labels",
      "components": [
        {"type": "Text", "fields": {"text": "<b>plain</b>", "fontSize": 30, "alignment": 4}},
        {"type": "TextMeshProUGUI", "fields": {"text": "<color=#f00>rich</color> a<b", "alignment": 99}},
        {"type": "RawImage", "fields": {"uvRect": [0.25, 0, 0.5, 1]}},
        {"type": "Image", "fields": {"fillAmount": 3}}
      ]
    })", "labels");
    ASSERT_NE(tree, nullptr);
    auto go = tree->Instantiate(nullptr);
    auto* text = go->GetComponent<engine::ui::Text>();
    auto* tmp = go->GetComponent<engine::ui::TextMeshProUGUI>();
    ASSERT_TRUE(text && tmp);
    EXPECT_EQ(text->fontSize, 30);
    // The number 4 in the scene fields maps to the middle of the nine anchors, counted row by row
    // from the upper left.
    EXPECT_EQ(text->alignment, engine::ui::TextAnchor::MiddleCenter);
    EXPECT_EQ(text->parsedText(), "<b>plain</b>");  // the plain label shows tags unless asked
    EXPECT_EQ(tmp->parsedText(), "rich a<b");       // an unclosed '<' is text
    EXPECT_EQ(tmp->alignment, engine::ui::TextAnchor::UpperLeft);  // out of range falls back
    EXPECT_EQ(go->GetComponent<engine::ui::RawImage>()->uvRect, (engine::Rect{0.25f, 0, 0.5f, 1}));
    // The field asked for 3; the fill is limited to 1.
    EXPECT_FLOAT_EQ(go->GetComponent<engine::ui::Image>()->fillAmount, 1.0f);
    // Both kinds of label answer as labels; the plain one is found first by its own type.
    EXPECT_EQ(go->GetComponent<engine::ui::TextLabel>(), text);
}

}  // namespace
