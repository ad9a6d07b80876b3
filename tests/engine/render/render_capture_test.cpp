// Render textures, cameras, screen capture and image encoding headless; the
// skeleton data asset; line renderers.
#include <gtest/gtest.h>

#include "engine/anim/skeleton_data_asset.h"
#include "engine/data_asset.h"
#include "engine/fx/line_renderer.h"
#include "engine/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/settings.h"
#include "support/test_env.h"
#include "engine/engine_fixture.h"

namespace {

using engine::Camera;
using engine::Color32;
using engine::ImageConversion;
using engine::RenderTexture;
using engine::Texture2D;

class Rendering : public engine_test::EngineTest {
protected:
    // The tag is what makes this camera win the screen over an untagged one created earlier. The
    // local handle goes away on return, so the returned raw pointer stays valid only while the
    // engine itself keeps the object.
    Camera* MainCamera(glm::vec4 color) {
        auto go = engine::GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        auto* cam = go->AddComponent<Camera>();
        cam->backgroundColor = color;
        return cam;
    }
};

TEST_F(Rendering, ScreenCaptureHoldsTheClearColourAtScreenSize) {
    engine::Screen::SetResolution(64, 32);
    auto black = engine::ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->GetPixel(3, 3), Color32::Black());  // no camera
    auto other = engine::GameObject::Create("Other")->AddComponent<Camera>();
    other->backgroundColor = {0, 0, 1, 1};
    MainCamera({1.0f, 0.5f, 0.0f, 1.0f});
    auto shot = engine::ScreenCapture::CaptureScreenshotAsTexture();
    EXPECT_EQ(shot->width(), 64);
    EXPECT_EQ(shot->height(), 32);
    // The 64 by 32 screen ends at pixel (63, 31), so this reads the far corner. A channel of 0.5
    // becomes 0.5 * 255 = 127.5 and rounds up to 128.
    EXPECT_EQ(shot->GetPixel(63, 31), (Color32{255, 128, 0, 255}));  // the tagged camera wins
}

TEST_F(Rendering, CameraIntoRenderTextureAndReadPixels) {
    engine::Screen::SetResolution(16, 16);
    auto* cam = MainCamera({0, 1, 0, 1});
    auto rt = std::make_shared<RenderTexture>(8, 4, 16);
    cam->targetTexture = rt;
    cam->Render();
    // The camera lets go of the texture here so that it draws to the screen again, which the last
    // read of this test depends on.
    cam->targetTexture = nullptr;
    RenderTexture::SetActive(rt);
    Texture2D into(10, 10);
    // The 8 by 4 source lands at offset (1, 1) and fills x 1 to 8 and y 1 to 4. Pixel (8, 4) is
    // therefore the last one written, while (9, 5) and (0, 0) keep their initial value.
    engine::PixelReader::ReadPixels(into, 0, 0, 8, 4, 1, 1);
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(into.GetPixel(1, 1), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(into.GetPixel(8, 4), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(into.GetPixel(9, 5), Color32{});  // outside the source rectangle
    EXPECT_EQ(into.GetPixel(0, 0), Color32{});
    // With no active target the screen is read.
    Texture2D screen(16, 16);
    engine::PixelReader::ReadPixels(screen, 0, 0, 16, 16);
    EXPECT_EQ(screen.GetPixel(15, 15), (Color32{0, 255, 0, 255}));
}

TEST_F(Rendering, PngRoundTripKeepsPixelsAndOrientation) {
    Texture2D t(3, 2);
    // Two opposite corners get different colours, so a flip along either axis would change what is
    // read back. The half-transparent blue also shows that alpha survives without altering the
    // colour.
    t.SetPixel(0, 0, {255, 0, 0, 255});      // bottom left
    t.SetPixel(2, 1, {0, 0, 255, 128});      // top right
    auto png = ImageConversion::EncodeToPNG(t);
    // A PNG starts with an eight-byte signature whose second to fourth bytes spell the format's
    // name.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    auto back = ImageConversion::LoadImage(png);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPixel(0, 0), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(back->GetPixel(2, 1), (Color32{0, 0, 255, 128}));
    auto jpg = ImageConversion::EncodeToJPG(t, 90);
    ASSERT_GT(jpg.size(), 2u);
    // JPEG is lossy, so only its start-of-image marker, FF D8, is checked and not the pixels.
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);
    testing_support::LogCapture log;
    // An empty texture encodes to an empty buffer and undecodable bytes load as null; each logs
    // one error, which makes the two counted below.
    EXPECT_TRUE(ImageConversion::EncodeToPNG(Texture2D(0, 0)).empty());
    EXPECT_EQ(ImageConversion::LoadImage({1, 2, 3}), nullptr);
    EXPECT_EQ(log.Errors().size(), 2u);
}

TEST_F(Rendering, SkeletonDataAssetFromItsFile) {
    auto asset = engine::DataAssetRegistry::Read(
        R"({"class": "SkeletonDataAsset", "fields": {"animations": [
              {"name": "idle", "duration": 1.5}, {"name": "attack", "duration": 0.8},
              {"duration": 3}, {"name": "idle", "duration": 2.0}, {"name": "hurt", "duration": -1}]}})",
        "hero_SkeletonData", "hero.asset");
    auto skeleton = std::dynamic_pointer_cast<engine::SkeletonDataAsset>(asset);
    ASSERT_NE(skeleton, nullptr);
    // The repeated "idle" keeps its first place in the list, the entry without a name is dropped,
    // and "hurt" stays although its negative duration is read as 0.
    EXPECT_EQ(skeleton->AnimationNames(), (std::vector<std::string>{"idle", "attack", "hurt"}));
    EXPECT_FLOAT_EQ(skeleton->GetAnimationDuration("idle"), 2.0f);  // the later entry replaces
    EXPECT_FLOAT_EQ(skeleton->GetAnimationDuration("attack"), 0.8f);
    EXPECT_FLOAT_EQ(skeleton->GetAnimationDuration("hurt"), 0.0f);
    EXPECT_FLOAT_EQ(skeleton->GetAnimationDuration("none"), 0.0f);
    EXPECT_EQ(skeleton->FindAnimation("none"), nullptr);
}

TEST_F(Rendering, LineRendererPointsAndWidths) {
    auto* line = engine::GameObject::Create("aim")->AddComponent<engine::LineRenderer>();
    line->SetPositionCount(2);
    line->SetPosition(1, {1, 2, 3});
    EXPECT_EQ(line->GetPosition(1), glm::vec3(1, 2, 3));
    testing_support::LogCapture log;
    // With two points the valid indices are 0 and 1, so 2 is the first one refused. Reading out of
    // range gives a zero vector instead.
    line->SetPosition(2, {9, 9, 9});
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(line->GetPosition(5), glm::vec3(0));
    line->startWidth = 0.2f;
    line->endWidth = 0.0f;
    line->widthMultiplier = 2.0f;
    // Halfway between 0.2 and 0 the width is 0.1, and the multiplier of 2 makes it 0.2.
    EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 0.2f);
    line->SetEnabled(false);
    EXPECT_FALSE(line->isVisible());
    line->SetSortingOrder(7);
    // The copy is taken after the changes above, so it has to carry over the point count and the
    // sorting order.
    auto copy = engine::Instantiate(line->gameObject());
    auto* l2 = copy->GetComponent<engine::LineRenderer>();
    ASSERT_NE(l2, nullptr);
    EXPECT_EQ(l2->positionCount(), 2);
    EXPECT_EQ(l2->sortingOrder(), 7);
}

}  // namespace
