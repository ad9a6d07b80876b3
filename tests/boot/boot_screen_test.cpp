// The boot screen on the sample's panel: progress text and bar, the special
// decoration, and what the log shows of it.
#include "boot/boot_screen.h"

#include "boot_ui_fixture.h"

namespace boot_ui_test {
namespace {

class BootScreenTest : public BootUiTest {
protected:
    // The panel is made active before the component is added, and the tests read the result
    // without running a frame, so the screen sets itself up inside AddComponent.
    BootScreen* Show() {
        engine::GameObject* panel = Find("UI/Canvas/booting");
        panel->SetActive(true);
        return panel->AddComponent<BootScreen>();
    }
    static engine::ui::TextLabel* Label(const std::string& path) {
        return engine::GameObject::Find("UI/Canvas/booting/" + path)->GetComponent<engine::ui::TextLabel>();
    }
    static engine::ui::RectTransform* Bar() {
        return engine::GameObject::Find("UI/Canvas/booting/progress/bar")->GetComponent<engine::ui::RectTransform>();
    }
    static bool Active(const std::string& child) {
        return engine::GameObject::Find("UI/Canvas/booting/" + child)->activeSelf();
    }
};

TEST_F(BootScreenTest, ProgressShowsOneDecimalAndScalesTheBarWidth) {
    BootScreen* screen = Show();
    const glm::vec2 full = screen->progressSize();
    // The full width comes from the screen, as the bar is already at zero when Show returns. It
    // must be above zero, or the scaling checks below would compare zero with zero.
    ASSERT_GT(full.x, 0.0f);
    EXPECT_EQ(Label("progress/value")->text, "0.0%");
    EXPECT_FLOAT_EQ(Bar()->size().x, 0.0f);

    struct Case {
        float percent;
        const char* value;
    };
    // 0.9999 is 99.99 percent, which one decimal rounds to 100.0%, yet the bar stays at 0.9999 of
    // its width. The 0 after the 1 checks that progress can go back.
    for (const Case& c : {Case{0.425f, "42.5%"}, Case{1.0f, "100.0%"}, Case{0.0f, "0.0%"}, Case{0.9999f, "100.0%"}}) {
        screen->OnProgress(c.percent, "info");
        EXPECT_EQ(Label("progress/value")->text, c.value) << c.percent;
        EXPECT_EQ(screen->value(), c.value);
        EXPECT_NEAR(Bar()->size().x, full.x * c.percent, 1e-3f) << c.percent;
        EXPECT_FLOAT_EQ(Bar()->size().y, full.y);  // height unchanged
    }
    screen->SetTitle("Checking version");
    screen->SetVersion("version 1.0.1009");
    EXPECT_EQ(Label("progress/title")->text, "Checking version");
    EXPECT_EQ(Label("progress/info")->text, "info");
    EXPECT_EQ(Label("version")->text, "version 1.0.1009");

    // A headless run shows the boot's progress in the log, once per change.
    EXPECT_TRUE(log_.Contains("[BootScreen] progress: 42.5% info"));
    EXPECT_TRUE(log_.Contains("[BootScreen] title: Checking version"));
    const int before = log_.Count("[BootScreen] progress: 42.5% info");
    // The last value shown was 100.0%, so 42.5% is a change and adds one line. 42.501 then rounds
    // to the same text and adds none, which leaves before + 1.
    screen->OnProgress(0.425f, "info");
    screen->OnProgress(0.42501f, "info");  // shows the same
    EXPECT_EQ(log_.Count("[BootScreen] progress: 42.5% info"), before + 1);
}

TEST_F(BootScreenTest, SetUpShowsTheFirstLogoAndHidesTheButton) {
    // Both are switched on beforehand, so finding them off afterwards proves that the screen hid
    // them.
    Find("UI/Canvas/booting/logo2")->SetActive(true);
    Find("UI/Canvas/booting/btn")->SetActive(true);
    Show();
    EXPECT_TRUE(Active("logo"));
    EXPECT_FALSE(Active("logo2"));
    EXPECT_FALSE(Active("logo3"));
    EXPECT_FALSE(Active("btn"));
    EXPECT_TRUE(Active("BG"));
    EXPECT_FALSE(Active("halloween"));
    EXPECT_EQ(Label("progress/title")->text, "");
}

TEST_F(BootScreenTest, SpecialDecorationOnlyForAChildOfThatName) {
    PrefsHelper::SetString("BootSpecial", "no-such-child");
    Show();
    EXPECT_TRUE(Active("BG"));
    EXPECT_FALSE(Active("halloween"));
    engine::Destroy(Find("UI/Canvas/booting")->GetComponent<BootScreen>());

    // The preference is read while the screen sets up, so it is changed before Show, which adds a
    // new component.
    PrefsHelper::SetString("BootSpecial", "halloween");
    Show();
    EXPECT_TRUE(Active("halloween"));
    EXPECT_FALSE(Active("BG"));
    EXPECT_FALSE(Active("logo"));
}

}  // namespace
}  // namespace boot_ui_test
