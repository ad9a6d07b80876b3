// Screenshots saved to the gallery and images written as JPEG.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/coroutine_helper.h"
#include "engine/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/settings.h"
#include "lua/lua_env.h"
#include "platform/gallery_saver.h"
#include "platform/ghelper_image.h"
#include "platform/sdk_services.h"
#include "platform_fixture.h"
#include "util/ghelper.h"

namespace {

namespace fs = std::filesystem;
using platform_test::Frame;

class Gallery : public platform_test::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        engine::Screen::SetResolution(64, 32);
    }
};

TEST_F(Gallery, ScreenshotIsSavedToTheAlbumAtTheEndOfTheFrame) {
    using Shot = void (*)(const std::string&, GHelperImage::ScreenShotCallback);
    for (Shot shot : {Shot(&GHelperImage::ScreenShot_ScreenCapture), Shot(&GHelperImage::ScreenShot_ReadPixels)}) {
        bool called = false, saved = false;
        std::shared_ptr<engine::Texture2D> image;
        shot("shot.png", [&](bool ok, std::shared_ptr<engine::Texture2D> img) {
            called = true, saved = ok, image = img;
        });
        EXPECT_FALSE(called);  // waits for the end of the frame
        Frame();
        ASSERT_TRUE(called);
        EXPECT_TRUE(saved);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 64);
        EXPECT_EQ(image->height(), 32);
        EXPECT_TRUE(fs::is_regular_file(data_.path() / "Gallery" / "qlm" / "shot.png"));
        EXPECT_TRUE(log_.Contains("保存至相册成功"));
    }
}

TEST_F(Gallery, EmptyFileNameStillCallsBackWithTheImageAndFalse) {
    bool called = false, saved = true;
    std::shared_ptr<engine::Texture2D> image;
    GHelperImage::ScreenShot_ReadPixels(
        "", [&](bool ok, std::shared_ptr<engine::Texture2D> img) { called = true, saved = ok, image = img; });
    Frame();
    EXPECT_TRUE(called);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(image);
    EXPECT_FALSE(log_.Contains("保存至相册"));
    EXPECT_FALSE(fs::exists(data_.path() / "Gallery"));
}

TEST_F(Gallery, ANameThatLeavesTheAlbumIsRefused) {
    bool saved = true;
    GHelperImage::ScreenShot_ScreenCapture("../escape.png",
                                           [&](bool ok, std::shared_ptr<engine::Texture2D>) { saved = ok; });
    Frame();
    EXPECT_FALSE(saved);
    EXPECT_TRUE(log_.Contains("保存至相册失败"));
    EXPECT_FALSE(fs::exists(data_.path() / "Gallery" / "escape.png"));
}

// A saver that answers some frames later (a permission prompt on the device).
class LaterSaver : public GallerySaver {
public:
    void SaveImageToGallery(const engine::Texture2D&, const std::string&, const std::string&,
                            std::function<void(bool)> done) override {
        pending = std::move(done);
    }
    std::function<void(bool)> pending;
};

TEST_F(Gallery, ShotWaitsForASaverThatAnswersLater) {
    for (bool granted : {true, false}) {
        auto saver = std::make_unique<LaterSaver>();
        LaterSaver& later = *saver;
        SdkServices::SetGallery(std::move(saver));
        int calls = 0;
        bool saved = !granted;
        GHelperImage::ScreenShot_ReadPixels("later.png",
                                            [&](bool ok, std::shared_ptr<engine::Texture2D>) { ++calls, saved = ok; });
        Frame();
        Frame();
        EXPECT_EQ(calls, 0) << "no answer yet";
        ASSERT_TRUE(later.pending);
        later.pending(granted);
        Frame();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(saved, granted);
        EXPECT_TRUE(log_.Contains(granted ? "保存至相册成功" : "保存至相册失败"));
    }
}

// The answer may come after the task was stopped: it goes nowhere.
TEST_F(Gallery, AnAnswerAfterTheShotWasStoppedIsHarmless) {
    auto saver = std::make_unique<LaterSaver>();
    LaterSaver& later = *saver;
    SdkServices::SetGallery(std::move(saver));
    int calls = 0;
    auto task = CoroutineHelper::Run(GHelperImage::DoScreenShot_ReadPixels("late.png", [&](bool, auto) { ++calls; }));
    Frame();
    ASSERT_TRUE(later.pending);
    CoroutineHelper::StopCoroutine(task);
    later.pending(true);
    Frame();
    EXPECT_EQ(calls, 0);
}

TEST_F(Gallery, CameraShotHoldsWhatTheCameraRenders) {
    auto go = engine::GameObject::Create("cam");
    auto* camera = go->AddComponent<engine::Camera>();
    camera->backgroundColor = glm::vec4(1, 0, 0, 1);
    std::shared_ptr<engine::Texture2D> image;
    GHelperImage::ScreenShot_ReadPixelsWithCamera(camera, "",
                                                  [&](bool, std::shared_ptr<engine::Texture2D> img) { image = img; });
    Frame();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 64);
    EXPECT_EQ(image->GetPixel(3, 3), camera->clearColor32());
    EXPECT_EQ(camera->targetTexture, nullptr);  // detached again
    EXPECT_EQ(engine::RenderTexture::active(), nullptr);
}

TEST_F(Gallery, RenderTexturePixelsRestoreTheActiveTarget) {
    auto rt = std::make_shared<engine::RenderTexture>(4, 2);
    rt->colorBuffer().SetPixel(1, 1, engine::Color32{9, 8, 7, 255});
    auto other = std::make_shared<engine::RenderTexture>(2, 2);
    engine::RenderTexture::SetActive(other);
    auto image = GHelperImage::GetRTPixels(rt);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 4);
    EXPECT_EQ(image->GetPixel(1, 1), (engine::Color32{9, 8, 7, 255}));
    EXPECT_EQ(engine::RenderTexture::active(), other);
    engine::RenderTexture::SetActive(nullptr);
    const auto path = (data_.path() / "rt.jpg").string();
    GHelperImage::SaveRenderTexureToJPG(rt, path);
    EXPECT_GT(testing_support::ReadFile(path).size(), 4u);
    EXPECT_EQ(GHelperImage::GetRTPixels(nullptr), nullptr);
}

TEST_F(Gallery, JpegReplacesTheFile) {
    engine::Texture2D image(8, 4);
    const auto path = data_.Write("a.jpg", "old").string();
    GHelperImage::SaveTexure2DToJPG(image, path);
    const std::string bytes = testing_support::ReadFile(path);
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);  // JPEG start-of-image
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
}

TEST_F(Gallery, ScriptsTakeScreenshots) {
    lua::LuaEnv env;
    auto r = env.DoString(R"(
        GHelper.ScreenShot_ReadPixels('lua.png', function(saved, image) done = {saved, image.width} end)
    )");
    ASSERT_TRUE(r.ok) << r.error;
    Frame();
    auto saved = env.DoString<bool>("return done[1] and done[2] == 64");
    EXPECT_TRUE(saved.value);
}

// The frame-task forms hand back a handle that reads done once the shot is delivered.
TEST_F(Gallery, ScriptsRunTheScreenshotTasksThroughAHandle) {
    lua::LuaEnv env;
    auto r = env.DoString(R"(
        shots = {}
        local function keep(saved, image) shots[#shots + 1] = image.width end
        handles = {GHelper.DoScreenShot_ReadPixels('a.png', keep), GHelper.DoScreenShot_ScreenCapture('b.png', keep)}
    )");
    ASSERT_TRUE(r.ok) << r.error;
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(env.DoString<bool>("return #shots == 2 and shots[1] == 64 and handles[1].done and handles[2].done").value);
}

}  // namespace
