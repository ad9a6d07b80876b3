// The debug overlays over the UI: a host's window (the frame-rate window) with
// its tint and label, and the debug panel's page while it holds entries.
#include <gtest/gtest.h>

#include "engine/debug_panel.h"
#include "engine/render/debug_overlays.h"
#include "engine/render/frame_driver.h"
#include "engine/settings.h"
#include "support/engine_fixture.h"

namespace {

using engine::Color32;
using engine::Texture2D;
using engine::render::OffscreenTarget;

constexpr int kWidth = 160, kHeight = 120;

class DebugOverlays : public testing_support::EngineTest {
protected:
    void SetUp() override { engine::Screen::SetResolution(kWidth, kHeight); }
    void TearDown() override {
        engine::render::SetOverlaySource({});
        engine::DebugPanel::SetOptionProvider({});
        testing_support::EngineTest::TearDown();
    }
    static Texture2D Draw(int width = kWidth, int height = kHeight) {
        OffscreenTarget target(width, height);
        target.Compose({});
        return target.Pixels();
    }
    // Pixels of SDL's rectangle (top-left origin) that are near white.
    static int WhiteIn(const Texture2D& t, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Color32 c = t.GetPixel(x, t.height() - 1 - y);
                n += c.r > 200 && c.g > 200 && c.b > 200;
            }
        return n;
    }
};

TEST_F(DebugOverlays, AHostWindowIsTintedAndLabelled) {
    engine::render::SetOverlaySource([] {
        return std::vector<engine::render::OverlayWindow>{{engine::Rect{10, 10, 75, 50}, glm::vec4(0, 1, 0, 0.6f),
                                                           "60 FPS", glm::vec4(1), engine::ui::TextAnchor::MiddleCenter,
                                                           16}};
    });
    const Texture2D p = Draw();
    const Color32 corner = p.GetPixel(12, kHeight - 1 - 12);  // GUI rectangles count from the top
    EXPECT_GT(corner.g, 120);
    EXPECT_LT(corner.r, 40);
    EXPECT_EQ(p.GetPixel(100, kHeight - 1 - 100), Color32::Black()) << "nothing outside the window";
    EXPECT_GT(WhiteIn(p, 10, 10, 85, 60), 20) << "the label";
    EXPECT_EQ(WhiteIn(p, 0, 70, kWidth, kHeight), 0);
}

TEST_F(DebugOverlays, TheDebugPanelShowsItsPageOnlyWhenItHasEntries) {
    constexpr int w = 480, h = 360;  // the page takes the right third of a screen this wide
    engine::Screen::SetResolution(w, h);
    EXPECT_EQ(WhiteIn(Draw(w, h), 0, 0, w, h), 0) << "no page, nothing drawn";
    engine::DebugPanel::SetOptionProvider([] {
        using K = engine::DebugPanel::Kind;
        return std::vector<engine::DebugPanel::Option>{{"Cheats", "God mode", K::Bool, "true", 0, 0, 0, {}},
                                                       {"Cheats", "Speed", K::Float, "1.5", 0, 4, 0.5, {}}};
    });
    ASSERT_EQ(engine::DebugPanel::BuildOptionPage(), 2);
    const Texture2D p = Draw(w, h);
    // The page down the right side: its dark ground and white lines; the rest stays empty.
    const Color32 ground = p.GetPixel(w - 3, h - 1 - 2);
    EXPECT_NEAR(ground.r, 22, 4);
    EXPECT_NEAR(ground.b, 26, 4);
    EXPECT_GT(WhiteIn(p, w * 2 / 3, 0, w, h), 30);
    EXPECT_EQ(WhiteIn(p, 0, 0, w * 2 / 3 - 1, h), 0);
}

}  // namespace
