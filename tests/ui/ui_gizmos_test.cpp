// The UI lists' gizmos: the list's rectangle and those of its records on screen.
#include <gtest/gtest.h>

#include "engine/render/scene_pass.h"
#include "engine/render/scene_pictures.h"
#include "engine/settings.h"
#include "ui_fixture.h"

namespace {

using engine::Color32;

class UiGizmos : public ui_test::UiTest {};

TEST_F(UiGizmos, ListAndRecordRectanglesShowWhereTheyAre) {
    engine::Screen::SetResolution(1920, 1080);
    ui_test::ListSetup setup;
    setup.view = {400.0f, 300.0f};
    VirtualList* list = MakeList(setup);
    ASSERT_TRUE(list->Fill(10, false));
    Frames(1, 1.0f / 60.0f);
    scene_test::Offscreen screen(1920, 1080);
    engine::render::DrawGizmos(screen.renderer(), 1920, 1080, {.gizmos = true});
    const engine::Texture2D shown = screen.Read();
    // Pixels are counted from the bottom, as screen points are: the list spans
    // 760..1160 across and 390..690 up; its rows are 100 high from the top.
    auto near = [&](int x, int y, auto test) {
        for (int d = -1; d <= 1; ++d)
            if (test(shown.GetPixel(x, y + d)) || test(shown.GetPixel(x + d, y))) return true;
        return false;
    };
    auto record = [](Color32 c) { return c.b == 255 && c.r == 51 && c.a == 255; };
    auto listColour = [](Color32 c) { return c == Color32{255, 230, 51, 255}; };
    EXPECT_TRUE(near(960, 590, record));  // between the first and second rows
    EXPECT_TRUE(near(960, 490, record));  // between the second and third
    EXPECT_TRUE(near(760, 540, [&](Color32 c) { return listColour(c) || record(c); }));  // the left side
    EXPECT_FALSE(near(960, 540, record));                                                // inside a row
    EXPECT_FALSE(near(600, 540, record));                                                // beside the list
}

}  // namespace
