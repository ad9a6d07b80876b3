// Pictures of a run: which frames are due, the files and the contact sheet, a
// folder that cannot be written, and a window asked for without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "engine/render/camera.h"
#include "engine/render/render_session.h"
#include "engine/render/snapshot_writer.h"
#include "engine/settings.h"
#include "support/engine_fixture.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;
using engine::render::SnapshotWriter;

// One setting of the writer and the frames it should pick. An `every` of 0 means that no interval
// was asked for, and `frames` lists frame numbers wanted whatever the time.
struct DueCase {
    const char* what;
    double every;
    std::vector<int32_t> frames;
    std::vector<int32_t> expected;  // of frames 1..12 at 0.25 s each, time (frame - 1) * 0.25
};

TEST(SnapshotWriterTest, DueFramesByTimeAndByNumber) {
    testing_support::TempDir dir;
    // At 0.25 s a frame, frames 1, 5 and 9 start the seconds 0, 1 and 2, and frame 12 is still at
    // 2.75. Frame 40 is listed but not reached. With both settings a frame is due if either wants
    // it, and an interval of 0.1 gives one picture a frame, not several to catch up.
    const DueCase cases[] = {
        {"every second: the first frame of each second", 1.0, {}, {1, 5, 9}},
        {"listed frames only", 0, {3, 7, 40}, {3, 7}},
        {"both", 1.0, {2}, {1, 2, 5, 9}},
        {"neither: one a second", 0, {}, {1, 5, 9}},
        {"shorter than a frame: every frame", 0.1, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const DueCase& c : cases) {
        // A new writer for each case, asked about the frames in rising order as in a run, so that
        // no case depends on what an earlier one picked.
        SnapshotWriter writer(dir.str(), c.every, c.frames);
        std::vector<int32_t> due;
        for (int32_t frame = 1; frame <= 12; ++frame)
            if (writer.Due(frame, (frame - 1) * 0.25)) due.push_back(frame);
        EXPECT_EQ(due, c.expected) << c.what;
    }
}

TEST(SnapshotWriterTest, WritesNumberedPicturesAndAContactSheet) {
    testing_support::TempDir dir;
    // The folder is not made beforehand; the writer has to do that. The two numbers test the
    // padding to six digits: 7 becomes 000007, and 123456 fills the width by itself.
    SnapshotWriter writer((dir / "shots").string(), 0, {7, 123456});
    engine::Texture2D picture(4, 2);
    // One red corner in a picture two rows high: if writing or loading turned the rows over, the
    // colour would come back at another pixel.
    picture.SetPixel(0, 0, {255, 0, 0, 255});
    ASSERT_TRUE(writer.Write(picture, 7, 0.1));
    ASSERT_TRUE(writer.Write(picture, 123456, 2057.5));
    const std::string png = testing_support::ReadFile(dir / "shots/frame-000007.png");
    auto back = engine::ImageConversion::LoadImage(std::vector<uint8_t>(png.begin(), png.end()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPixel(0, 0), (engine::Color32{255, 0, 0, 255}));
    EXPECT_TRUE(fs::exists(dir / "shots/frame-123456.png"));
    // Read after the second Write, so the sheet must list both pictures, the earlier one included.
    // Times are shown with three decimals, 2057.5 as 2057.500.
    const std::string sheet = testing_support::ReadFile(dir / "shots/index.html");
    EXPECT_NE(sheet.find("src=\"frame-000007.png\""), std::string::npos);
    EXPECT_NE(sheet.find("frame 7, 0.100 s"), std::string::npos);
    EXPECT_NE(sheet.find("frame 123456, 2057.500 s"), std::string::npos);
}

TEST(SnapshotWriterTest, AnUnwritableFolderIsOneErrorLineAndNothingElse) {
    testing_support::TempDir dir;
    const fs::path file = dir.Write("plain-file", "x");  // a folder cannot be made beneath a file, even by root
    // Has to be there before the writer, which tries the folder, and reports it, on construction.
    testing_support::LogCapture log;
    SnapshotWriter writer((file / "shots").string(), 0.5, {});
    EXPECT_TRUE(writer.failed());
    engine::Texture2D picture(2, 2);
    for (int frame = 1; frame <= 5; ++frame) {
        // With an interval of 0.5 s and frames a whole second apart, each of these would be due in
        // a working writer. After the failure both calls just answer false and log nothing more.
        EXPECT_FALSE(writer.Due(frame, frame * 1.0));
        EXPECT_FALSE(writer.Write(picture, frame, frame * 1.0));
    }
    // ASSERT, because the lines below read the first entry and there must be one.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("cannot write pictures into"), std::string::npos);
    EXPECT_NE(log.Errors()[0].find("the run goes on"), std::string::npos);
}

// Adds nothing to the fixture; it gives these tests a suite name of their own and a running
// engine.
class RenderSessionTest : public testing_support::EngineTest {};

// The session is started and then left alone: Frames only steps the engine, so the pictures must
// come from what the session hooked into it. Frame numbers count from 1, and only 2 and 4 of the
// five are listed.
TEST_F(RenderSessionTest, PicturesOnlyOnDueFramesAndTheRunGoesOn) {
    testing_support::TempDir dir;
    // Set before the session starts; it is the size the saved pictures are checked against below.
    engine::Screen::SetResolution(48, 32);
    engine::render::RenderOptions options;
    options.snapshotDir = (dir / "shots").string();
    options.snapshotFrames = {2, 4};
    auto session = engine::render::RenderSession::Start(options);
    ASSERT_NE(session, nullptr);
    Frames(5, 0.02f);
    EXPECT_FALSE(fs::exists(dir / "shots/frame-000001.png"));
    EXPECT_TRUE(fs::exists(dir / "shots/frame-000002.png"));
    EXPECT_FALSE(fs::exists(dir / "shots/frame-000003.png"));
    EXPECT_TRUE(fs::exists(dir / "shots/frame-000004.png"));
    // The session's own list must agree with the files found in the folder.
    ASSERT_EQ(session->snapshots()->shots().size(), 2u);
    // The pictures are the screen's size.
    const std::string png = testing_support::ReadFile(dir / "shots/frame-000004.png");
    auto back = engine::ImageConversion::LoadImage(std::vector<uint8_t>(png.begin(), png.end()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 48);
    EXPECT_EQ(back->height(), 32);
    session.reset();
    Frames(2, 0.02f);  // the presenter went with the session
    EXPECT_FALSE(fs::exists(dir / "shots/frame-000006.png"));
}

TEST_F(RenderSessionTest, AWindowWithoutADisplayIsOneClearLineAndNoSession) {
    const char* display = std::getenv("DISPLAY");
    // Copied, since the text getenv points to may not survive the unsetenv below.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    testing_support::LogCapture log;
    engine::render::RenderOptions options;
    options.window = true;
    auto session = engine::render::RenderSession::Start(options);
    // Put back before the checks, because a failed ASSERT leaves the test at once. It asks
    // `display`, not the saved text, so a variable that was not set stays unset instead of
    // becoming empty.
    if (display) setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(session, nullptr);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("--window: no display"), std::string::npos) << log.Errors()[0];
}

}  // namespace
