// The UI pass drawn off screen with SDL's software renderer: a reference
// picture of a canvas with a sliced panel, wrapped text, sibling order, a
// transparency group and a masked scroll list; spot checks of the pixels that
// break first when slicing, clipping, alpha or draw order break; placeholders
// for a missing sprite or font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/frame_driver.h"
#include "engine/render/render_texture.h"
#include "engine/settings.h"
#include "engine/sprite_atlas.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "support/engine_fixture.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;
using engine::Color32;
using engine::GameObject;
using engine::Texture2D;
using engine::render::OffscreenTarget;
namespace ui = engine::ui;

constexpr int kWidth = 160, kHeight = 120;
// A reference picture matches when every channel of every pixel is within
// kChannelTolerance, except at most kLoosePixelShare of the pixels (glyph edges
// from another FreeType build).
constexpr int kChannelTolerance = 8;
constexpr double kLoosePixelShare = 0.005;

const Color32 kRed{255, 0, 0, 255}, kGreen{0, 200, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};

class CanvasPass : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine::Screen::SetResolution(kWidth, kHeight);
        // The atlas "ui": a 12 x 12 frame sprite, red border 4 pixels wide around green.
        auto frame = std::make_shared<engine::Sprite>("frame", engine::Sprite::Rect{0, 0, 12, 12}, 0.5f, 0.5f, "ui");
        frame->SetBorder({4, 4, 4, 4});
        atlas_ = std::make_shared<engine::SpriteAtlas>("ui", "ui", 16, 16,
                                                       std::vector<std::shared_ptr<engine::Sprite>>{frame});
        Texture2D& t = *atlas_->texture();
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) t.SetPixel(x, y, (x < 4 || y < 4 || x >= 8 || y >= 8) ? kRed : kGreen);
        handler_ = engine::SpriteAtlasManager::atlasRequested.Add([this](const std::string& tag, auto deliver) {
            if (tag == "ui") deliver(atlas_);
        });
        canvas_ = GameObject::Create("Canvas");
        canvas_->AddComponent<ui::RectTransform>();
        canvas_->AddComponent<ui::Canvas>();
    }
    void TearDown() override {
        engine::SpriteAtlasManager::atlasRequested.Remove(handler_);
        testing_support::EngineTest::TearDown();
    }

    // A child element centred at `pos` (canvas units from the parent's centre) of `size`.
    GameObject* Element(const char* name, GameObject* parent, glm::vec2 pos, glm::vec2 size) {
        auto go = GameObject::Create(name, &parent->transform());
        auto* r = go->AddComponent<ui::RectTransform>();
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return go.get();
    }
    ui::Image* Fill(const char* name, GameObject* parent, glm::vec2 pos, glm::vec2 size, glm::vec4 color) {
        auto* image = Element(name, parent, pos, size)->AddComponent<ui::Image>();
        image->color = color;
        return image;
    }

    // The scene of the reference picture.
    void BuildReferenceCanvas() {
        GameObject* root = canvas_.get();
        auto* panel = Element("panel", root, {0, 30}, {120, 40})->AddComponent<ui::Image>();
        panel->type = ui::Image::Type::Sliced;
        panel->SetSprite("ui", "frame");
        auto* label = Element("label", root, {0, 30}, {70, 36})->AddComponent<ui::Text>();
        label->text = "Salvo draws wrapped text";
        label->fontSize = 11;
        label->alignment = ui::TextAnchor::MiddleCenter;
        // Siblings: the later one covers the earlier.
        Fill("blue", root, {-55, -30}, {30, 30}, {0, 0, 1, 1});
        Fill("yellow", root, {-40, -30}, {30, 30}, {1, 1, 0, 1});
        // Half the alpha for everything beneath the group.
        GameObject* group = Element("group", root, {-5, -30}, {20, 20});
        group->AddComponent<ui::CanvasGroup>()->alpha = 0.5f;
        Fill("white", group, {0, 0}, {20, 20}, {1, 1, 1, 1});
        // A scroll list whose content sits 10 units low: the first row is cut by the mask's top,
        // the fourth by its bottom, the fifth is hidden.
        GameObject* mask = Element("list", root, {45, -30}, {50, 40});
        mask->AddComponent<ui::RectMask2D>();
        GameObject* content = Element("content", mask, {0, -10}, {50, 80});
        for (int i = 0; i < 5; ++i) {
            auto* row = Fill("row", content, {0, 32.0f - float(i) * 16.0f}, {50, 16},
                             i % 2 ? glm::vec4(0, 1, 1, 1) : glm::vec4(1, 0, 0, 1));
            auto* text = Element("label", row->gameObject(), {0, 0}, {50, 16})->AddComponent<ui::Text>();
            text->text = "Row " + std::to_string(i + 1);
            text->fontSize = 9;
            text->color = {0, 0, 0, 1};
            text->alignment = ui::TextAnchor::MiddleLeft;
        }
    }

    Texture2D Draw(const std::string& font = engine::render::TextPainter::kDefaultFont) {
        OffscreenTarget target(kWidth, kHeight, font);
        EXPECT_TRUE(target.ok());
        target.Compose({});
        return target.Pixels();
    }

    // SDL coordinates (top-left origin) into the texture's (bottom-left origin).
    static Color32 At(const Texture2D& t, int x, int sdlY) { return t.GetPixel(x, t.height() - 1 - sdlY); }

    std::shared_ptr<engine::SpriteAtlas> atlas_;
    int32_t handler_ = 0;
    std::shared_ptr<GameObject> canvas_;
};

void ExpectNear(Color32 actual, Color32 expected, int tolerance, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
}

TEST_F(CanvasPass, MatchesTheReferencePicture) {
    BuildReferenceCanvas();
    const Texture2D picture = Draw();
    const fs::path reference = fs::path(SALVO_SOURCE_DIR) / "tests/engine/render/data/canvas_reference.png";
    if (std::getenv("SALVO_REWRITE_PICTURES")) {
        const auto png = engine::ImageConversion::EncodeToPNG(picture);
        std::ofstream(reference, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        GTEST_SKIP() << "rewrote " << reference;
    }
    const std::string bytes = testing_support::ReadFile(reference);
    auto expected = engine::ImageConversion::LoadImage(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_NE(expected, nullptr) << reference << " (SALVO_REWRITE_PICTURES=1 writes it)";
    ASSERT_EQ(expected->width(), kWidth);
    ASSERT_EQ(expected->height(), kHeight);
    int loose = 0;
    for (size_t i = 0; i < picture.Pixels().size(); ++i) {
        const Color32 a = picture.Pixels()[i], b = expected->Pixels()[i];
        if (std::abs(a.r - b.r) > kChannelTolerance || std::abs(a.g - b.g) > kChannelTolerance ||
            std::abs(a.b - b.b) > kChannelTolerance)
            ++loose;
    }
    EXPECT_LE(loose, int(kLoosePixelShare * kWidth * kHeight))
        << loose << " pixels differ from " << reference << " (SALVO_REWRITE_PICTURES=1 rewrites it on purpose)";
}

TEST_F(CanvasPass, SlicingClippingAlphaAndOrderLandOnTheirPixels) {
    BuildReferenceCanvas();
    const Texture2D p = Draw();
    // The panel covers SDL x 20..139, y 10..49: corners and edges keep the 4-pixel border.
    struct Spot {
        const char* what;
        int x, y;
        Color32 expected;
    };
    const Spot spots[] = {
        {"sliced corner keeps its border", 21, 11, kRed},
        {"sliced left edge stretches, stays 4 wide", 22, 30, kRed},
        {"inside the 4-pixel border is the middle", 25, 16, kGreen},
        {"sliced right edge", 137, 30, kRed},
        {"outside the panel", 18, 30, Color32::Black()},
        {"later sibling over the earlier", 35, 85, kYellow},
        {"earlier sibling where it is not covered", 12, 85, kBlue},
        {"group alpha halves white", 75, 90, Color32{128, 128, 128, 255}},
        // The mask covers SDL x 100..149, y 70..109.
        {"above the mask nothing shows", 102, 68, Color32::Black()},
        {"the cut first row shows inside the mask", 140, 71, kRed},
        {"below the mask nothing shows", 102, 111, Color32::Black()},
        {"the row under the cut one", 140, 80, Color32{0, 255, 255, 255}},
        {"the fourth row, cut by the bottom", 140, 109, Color32{0, 255, 255, 255}},
    };
    for (const Spot& s : spots) ExpectNear(At(p, s.x, s.y), s.expected, 2, s.what);
}

TEST_F(CanvasPass, ToggleCheckmarksAndScrollbarHandlesFollowTheirValues) {
    // A toggle whose "Checkmark" child shows only while it is on.
    GameObject* toggleGo = Element("toggle", canvas_.get(), {-50, 0}, {30, 30});
    auto* toggle = toggleGo->AddComponent<ui::Toggle>();
    Fill("Checkmark", toggleGo, {0, 0}, {20, 20}, {0, 1, 0, 1});
    // A vertical scrollbar 20 x 100 (SDL x 90..109, y 10..109), its handle a quarter of the track.
    auto* bar = Element("scrollbar", canvas_.get(), {20, 0}, {20, 100})->AddComponent<ui::Scrollbar>();
    bar->direction = ui::Scrollbar::Direction::BottomToTop;
    bar->SetSize(0.25f);
    struct Case {
        bool on;
        float value;
        bool checkmark, handleLow, handleHigh;
    };
    for (const Case c : {Case{false, 0.0f, false, true, false}, Case{true, 1.0f, true, false, true}}) {
        toggle->SetIsOnWithoutNotify(c.on);
        bar->SetValueWithoutNotify(c.value);
        const Texture2D p = Draw();
        EXPECT_EQ(At(p, 30, 60) == (Color32{0, 255, 0, 255}), c.checkmark) << "toggle on: " << c.on;
        EXPECT_EQ(At(p, 100, 100).r > 150, c.handleLow) << "value " << c.value;
        EXPECT_EQ(At(p, 100, 20).r > 150, c.handleHigh) << "value " << c.value;
    }
}

TEST_F(CanvasPass, TextSitsWhereItsAlignmentSays) {
    auto* label = Element("label", canvas_.get(), {0, 0}, {150, 110})->AddComponent<ui::Text>();
    label->text = "Hi";
    label->fontSize = 16;
    for (int anchor = 0; anchor <= 8; ++anchor) {
        label->alignment = ui::TextAnchor(anchor);
        const Texture2D p = Draw();
        // The middle of the lit pixels, in thirds of the label (SDL x 5..154, y 5..114).
        int minX = kWidth, maxX = -1, minY = kHeight, maxY = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (At(p, x, y).r > 128) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        ASSERT_GE(maxX, 0) << "anchor " << anchor << " drew nothing";
        EXPECT_EQ((minX + maxX) / 2 * 3 / kWidth, anchor % 3) << "column of anchor " << anchor;
        EXPECT_EQ((minY + maxY) / 2 * 3 / kHeight, anchor / 3) << "row of anchor " << anchor;
    }
}

TEST_F(CanvasPass, WordsWrapToTheWidth) {
    OffscreenTarget target(kWidth, kHeight);
    engine::render::TextPainter& text = target.resources().text;
    struct WrapCase {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const WrapCase cases[] = {
        {"one two three", 1000, {"one two three"}},    {"one two three", 60, {"one two", "three"}},
        {"one two three", 1, {"one", "two", "three"}},  // a word wider than the line stands alone
        {"first\nsecond", 1000, {"first", "second"}},  {"", 100, {""}},
    };
    for (const WrapCase& c : cases) EXPECT_EQ(text.Wrap(c.text, c.width, 14), c.lines) << c.text << " at " << c.width;
}

TEST_F(CanvasPass, MissingSpriteIsAPlaceholderWithOneLogLine) {
    testing_support::LogCapture log;
    Element("broken", canvas_.get(), {0, 0}, {40, 40})->AddComponent<ui::Image>()->SetSprite("ui", "no-such-sprite");
    Element("lost", canvas_.get(), {-60, 0}, {20, 20})->AddComponent<ui::Image>()->SetSprite("gone", "x");
    OffscreenTarget target(kWidth, kHeight);
    for (int frame = 0; frame < 3; ++frame) target.Compose({});
    const Texture2D p = target.Pixels();
    // The checker's first cell is magenta, the next one black: unlike any picture.
    ExpectNear(At(p, 62, 42), Color32{255, 0, 255, 255}, 0, "placeholder magenta cell");
    ExpectNear(At(p, 70, 42), Color32::Black(), 0, "placeholder black cell");
    EXPECT_EQ(log.Count("the sprite ui/no-such-sprite is missing"), 1);
    // An atlas nobody delivers: its image is a placeholder too, and one line.
    ExpectNear(At(p, 12, 52), Color32{255, 0, 255, 255}, 0, "placeholder of an undelivered atlas");
    EXPECT_EQ(log.Count("gone/x is missing"), 1);
}

TEST_F(CanvasPass, MissingFontDrawsBoxesAndLogsOnce) {
    testing_support::LogCapture log;
    auto* label = Element("label", canvas_.get(), {0, 0}, {140, 40})->AddComponent<ui::Text>();
    label->text = "no font here";
    label->fontSize = 20;
    const Texture2D p = Draw("/nonexistent/font.ttf");
    int magenta = 0;
    for (const Color32& c : p.Pixels()) magenta += c.r == 255 && c.g == 0 && c.b == 255;
    EXPECT_GT(magenta, 20) << "the line's box is drawn";
    EXPECT_EQ(log.Count("/nonexistent/font.ttf is missing"), 1);
}

TEST_F(CanvasPass, ScreenCaptureAndReadPixelsReturnTheComposedFrameWhileARunDraws) {
    Fill("yellow", canvas_.get(), {0, 0}, {float(kWidth), float(kHeight)}, {1, 1, 0, 1});
    OffscreenTarget target(kWidth, kHeight);
    engine::render::SetScreenSource([&] {
        target.Compose({});
        return target.Pixels();
    });
    auto shot = engine::ScreenCapture::CaptureScreenshotAsTexture();
    // Reading the screen back gets the same pixels.
    Texture2D part(4, 4);
    engine::PixelReader::ReadPixels(part, 78, 58, 4, 4);
    engine::render::SetScreenSource(nullptr);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetPixel(80, 60), kYellow);
    EXPECT_EQ(part.GetPixel(2, 2), kYellow);
    // Without a drawing run the capture is the headless one again: no camera, black.
    EXPECT_EQ(engine::ScreenCapture::CaptureScreenshotAsTexture()->GetPixel(80, 60), Color32::Black());
}

}  // namespace
