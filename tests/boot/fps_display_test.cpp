// The frame-rate window: thresholds and colours, the shown number, dragging
// with touches and the mouse, and the frame-rate file.
#include "boot/fps_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "engine/time.h"
#include "lua/lua_env.h"
#include "support/engine_fixture.h"
#include "support/test_env.h"

namespace {

struct ColorCase {
    float fps;
    glm::vec4 expected;
};

// Both limits are exclusive: 24.01 is green but exactly 24 is yellow, and 15.5 is yellow but
// exactly 15 is red. NaN compares false with any limit and so must end up red.
TEST(FPSDisplayColors, ThresholdsPickGreenYellowRed) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ColorCase cases[] = {
        {60, FPSDisplay::kGreen}, {25, FPSDisplay::kGreen},  {24.01f, FPSDisplay::kGreen},
        {24, FPSDisplay::kYellow}, {15.5f, FPSDisplay::kYellow}, {15, FPSDisplay::kRed},
        {0, FPSDisplay::kRed},    {nan, FPSDisplay::kRed},
    };
    for (const ColorCase& c : cases) EXPECT_EQ(FPSDisplay::ColorFor(c.fps), c.expected) << c.fps;
    EXPECT_EQ(FPSDisplay::kYellow, glm::vec4(1.0f, 0.92156863f, 0.015686275f, 0.6f));
}

struct TextCase {
    float fps;
    int32_t decimals;
    const char* expected;
};

// Decimals are held between 0 and 10: -3 acts as 0, so 12.6 gives "13", and 12 acts as 10, so 1
// gets ten zeros. NaN is spelled out whatever the decimals.
TEST(FPSDisplayColors, NumberIsFixedPointWithClampedDecimals) {
    const TextCase cases[] = {
        {59.6f, 0, "60"},  {29.26f, 1, "29.3"}, {30, 2, "30.00"},  {12.6f, -3, "13"},
        {1, 12, "1.0000000000"}, {std::numeric_limits<float>::quiet_NaN(), 0, "NaN"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(FPSDisplay::FormatFps(c.fps, c.decimals), c.expected) << c.fps;
}

struct PathCase {
    DateTime local;
    // Holds the whole expected path, which is compared for equality.
    const char* ending;
};

// The name is built from month, day, hour and minute. Year, seconds and milliseconds are left out,
// so two times within the same minute give the same file.
TEST(FPSDisplayFile, NameFromTheLocalTimeWithoutLeadingZeros) {
    engine::Application::SetPersistentDataPath("/data/app");
    const PathCase cases[] = {
        {{2026, 3, 3, 9, 5, 0, 0}, "/data/app/FPS_3_3_9_5.txt"},
        {{2026, 12, 31, 23, 59, 59, 999}, "/data/app/FPS_12_31_23_59.txt"},
        {{2027, 1, 1, 0, 0, 0, 0}, "/data/app/FPS_1_1_0_0.txt"},
    };
    for (const PathCase& c : cases) EXPECT_EQ(FPSDisplay::GenerateFpsFilePath(c.local), c.ending);
    engine::Application::SetPersistentDataPath("");
}

class FPSDisplayTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // The height of 1920 matters to the drag tests, which turn window coordinates into input
        // coordinates as 1920 - y.
        engine::Screen::SetResolution(1080, 1920);
        engine::Application::SetPersistentDataPath(data_.str());
        go_ = engine::GameObject::Create("FPS");
        fps_ = go_->AddComponent<FPSDisplay>();
    }
    void TearDown() override {
        go_.reset();
        EngineTest::TearDown();
        engine::Application::SetPersistentDataPath("");
    }
    // Sets a single touch with finger id 0 and steps one frame, so each phase is seen by an update
    // before the next call replaces it.
    static void Touch(glm::vec2 screenPosition, engine::TouchPhase phase) {
        engine::Input::SetTouches({engine::Touch{0, screenPosition, {0, 0}, phase}});
        engine::Engine::Step(1.0f / 30);
    }
    testing_support::TempDir data_;
    testing_support::LogCapture log_;
    std::shared_ptr<engine::GameObject> go_;
    FPSDisplay* fps_ = nullptr;
};

TEST_F(FPSDisplayTest, FirstUpdateShowsNaNInRedThenTheRate) {
    // After a single update there is no measured rate to show yet, hence "NaN" and the red tint.
    Frames(1, 1.0f / 30);
    EXPECT_EQ(FPSDisplay::instance(), fps_);
    EXPECT_EQ(fps_->startRect, (engine::Rect{0, 0, 65, 30}));
    EXPECT_EQ(fps_->lastWindow().label, "NaN FPS");
    EXPECT_EQ(fps_->lastWindow().tint, FPSDisplay::kRed);
    // 15 frames of 1/30 second make up the half second after which the shown value is refreshed.
    Frames(15, 1.0f / 30);  // the update after half a second
    EXPECT_EQ(fps_->lastWindow().label, "30 FPS");
    EXPECT_EQ(fps_->lastWindow().tint, FPSDisplay::kGreen);
    EXPECT_EQ(fps_->lastWindow().labelRect, (engine::Rect{0, 0, 65, 30}));

    fps_->updateColor = false;
    Frames(1, 1.0f / 30);
    // With colouring switched off the window is drawn in plain white, whatever the rate.
    EXPECT_EQ(fps_->lastWindow().tint, glm::vec4(1.0f));
}

TEST_F(FPSDisplayTest, PausedGameCountsThirtyPerFrame) {
    Frames(1, 0.1f);
    engine::Time::SetTimeScale(2);
    Frames(10, 0.1f);  // time scale / scaled step = 2 / 0.2 s
    // Ten frames per second lie below the lower limit of 15, so the tint is red.
    EXPECT_EQ(fps_->sFPS, "10");
    EXPECT_EQ(fps_->lastWindow().tint, FPSDisplay::kRed);
    engine::Time::SetTimeScale(0);
    // The counters are cleared so that the sums below come from the paused frames alone: three
    // frames at 30 each give 90.
    fps_->accum = 0;
    fps_->frames = 0;
    Frames(3, 0.1f);
    EXPECT_FLOAT_EQ(fps_->accum, 90.0f);
    EXPECT_EQ(fps_->frames, 3);
    EXPECT_EQ(fps_->sFPS, "10") << "the shown value waits on game time";
}

// The finger goes from (20, 10) to (220, 110) in window coordinates, a shift of (200, 100). The
// window starts at the origin, so that shift is its new position; its size stays 65 by 30.
TEST_F(FPSDisplayTest, TouchDragsTheWindowFromInsideOnly) {
    Frames(1, 1.0f / 30);
    // Input is y-up from the bottom; the window is y-down from the top.
    Touch({20, 1920 - 10}, engine::TouchPhase::Began);
    Touch({120, 1920 - 60}, engine::TouchPhase::Moved);
    Touch({220, 1920 - 110}, engine::TouchPhase::Ended);
    EXPECT_EQ(fps_->startRect, (engine::Rect{200, 100, 65, 30}));
    // A frame without touches separates the two gestures, so the next one starts as a new drag.
    engine::Input::SetTouches({});
    Frames(1, 1.0f / 30);

    Touch({500, 500}, engine::TouchPhase::Began);  // outside the window
    Touch({600, 600}, engine::TouchPhase::Moved);
    Touch({600, 600}, engine::TouchPhase::Ended);
    EXPECT_EQ(fps_->startRect, (engine::Rect{200, 100, 65, 30}));

    fps_->allowDrag = false;
    // This point is (210, 110) in window coordinates, inside the moved window, so only allowDrag
    // can be what keeps it in place.
    Touch({210, 1920 - 110}, engine::TouchPhase::Began);
    Touch({400, 400}, engine::TouchPhase::Moved);
    EXPECT_EQ(fps_->startRect, (engine::Rect{200, 100, 65, 30}));
}

TEST_F(FPSDisplayTest, MouseDragsTheWindowToo) {
    Frames(1, 1.0f / 30);
    // The pointer moves from (10, 10) to (310, 410) in window coordinates, which shifts the window
    // by (300, 400).
    engine::Input::SetMousePosition({10, 1920 - 10});
    engine::Input::PressKey(engine::KeyCode::Mouse0);
    Frames(1, 1.0f / 30);
    engine::Input::SetMousePosition({310, 1920 - 410});
    Frames(1, 1.0f / 30);
    engine::Input::ReleaseKey(engine::KeyCode::Mouse0);
    Frames(1, 1.0f / 30);
    // The button is up by now, so this move back to the corner must not take the window along.
    engine::Input::SetMousePosition({0, 0});
    Frames(1, 1.0f / 30);
    EXPECT_EQ(fps_->startRect, (engine::Rect{300, 400, 65, 30}));
}

TEST_F(FPSDisplayTest, RateFileHoldsOneLinePerWrite) {
    fps_->OpenFpsFile();
    ASSERT_TRUE(fps_->hasFile());
    // Only the rate reaches the file, with one decimal: 29.96 becomes "30.0". The second argument
    // does not show up in the line.
    fps_->WriteToFile(29.96f, 30);
    fps_->WriteToFile(7.04f, 7);
    fps_->SaveToStringBuilder(59.95f, 60);
    fps_->SaveToStringBuilder(12, 12);
    const std::string path = FPSDisplay::GenerateFpsFilePath();
    // The file is still open here, so each line must reach the disk when it is written and not
    // only on closing. Lines from SaveToStringBuilder stay in memory.
    EXPECT_EQ(testing_support::ReadFile(path), "30.0\n7.0\n");
    EXPECT_EQ(fps_->savedLines(), "60.0\n12.0\n");
    fps_->OpenFpsFile();  // truncates
    EXPECT_EQ(testing_support::ReadFile(path), "");
    // No result is checked for these two calls; they only have to run with a file open.
    fps_->SwitchWithScene("Battle");
    fps_->EndRecord();
}

TEST_F(FPSDisplayTest, UnwritableFolderIsOneErrorAndNoFile) {
    engine::Application::SetPersistentDataPath(data_.str() + "/missing/folder");
    fps_->OpenFpsFile();
    EXPECT_FALSE(fps_->hasFile());
    EXPECT_TRUE(log_.Contains("[FPSDisplay] cannot open the frame-rate file"));
    fps_->WriteToFile(30, 30);
    // The count covers both calls: opening in a missing folder and then writing with no file.
    EXPECT_EQ(log_.Errors().size(), 2u);
}

TEST_F(FPSDisplayTest, ScriptsReachTheWindowAndTheFile) {
    Frames(1, 1.0f / 30);
    lua::LuaEnv env;
    // Lua reads the rectangle with indices from 1, so [1] is x and [4] is the height. Only one
    // frame has run, so sFPS is still "NaN" in spite of the new decimal setting.
    auto r = env.DoString<std::string>(R"(
        local fps = FPSDisplay._instance
        fps.nbDecimal = 1
        fps:SetStartRect(5, 6, 70, 40)
        local x, h = fps.startRect[1], fps.startRect[4]
        local r = fps.color[1]
        fps:OpenFpsFile()
        fps:WriteToFile(12.34, 12)
        return fps.sFPS .. " " .. x .. "," .. h .. " " .. r .. " " .. fps:GenerateFpsFilePath():match("FPS_[%d_]+%.txt$")
    )");
    ASSERT_TRUE(r.ok) << r.error;
    // Only the start is compared, because the rest of the file name depends on the clock.
    EXPECT_TRUE(r.value.starts_with("NaN 5.0,40.0 1.0 FPS_")) << r.value;
    EXPECT_EQ(testing_support::ReadFile(FPSDisplay::GenerateFpsFilePath()), "12.3\n");
    env.Dispose();
}

}  // namespace
