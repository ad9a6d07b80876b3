// Screen fitting on phone screens: the background's cover size, the notch
// offsets of NotchFit and BGBestfit, and the device profiles behind --device.
#include <gtest/gtest.h>

#include <memory>

#include "boot/bg_bestfit.h"
#include "boot/notch_fit.h"
#include "core/game_host.h"
#include "engine/application.h"
#include "engine/device_screens.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/settings.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "lua/lua_env.h"
#include "platform/phone_helper.h"
#include "platform/platform_services.h"

namespace {

using engine::ui::RectTransform;

// Picture and screen are in pixels, but the expected size is in canvas units, that is, pixels
// divided by the canvas factor.
struct CoverCase {
    const char* what;
    glm::vec2 picture, screen, expected;
};

// For the 1080 x 2340 screen the canvas factor is min(1080/750, 2340/1334) = 1.44, which makes the
// screen 750 x 1625 units. A 750 x 1334 picture must grow by the larger ratio, 1625/1334 = 1.218,
// giving about 913.6 x 1625. On 1080 x 1920 the height sets the factor, so the width is the side
// that needs the slight growth to 750.375.
TEST(BGBestfitTest, CoverSizeKeepsTheAspectAndCoversTheScreen) {
    const CoverCase cases[] = {
        {"16:9 screen: just covering", {750, 1334}, {1080, 1920}, {750.375f, 1334.667f}},
        {"19.5:9 screen: overflows left and right", {750, 1334}, {1080, 2340}, {913.62f, 1625.0f}},
        {"the reference screen: as designed", {750, 1334}, {750, 1334}, {750, 1334}},
        {"a square picture on a tall screen", {1024, 1024}, {1080, 2340}, {1625.0f, 1625.0f}},
    };
    for (const CoverCase& c : cases) {
        const glm::vec2 size = BGBestfit::CoverSize(c.picture, c.screen);
        EXPECT_NEAR(size.x, c.expected.x, 0.05f) << c.what;
        EXPECT_NEAR(size.y, c.expected.y, 0.05f) << c.what;
        // Scaled to the screen by the canvas factor, the picture covers it in both directions.
        const float canvas = std::min(c.screen.x / 750.0f, c.screen.y / 1334.0f);
        // One direction usually matches the screen edge exactly, such as 1625 * 1.44 = 2340, so
        // the tolerance absorbs float rounding.
        EXPECT_GE(size.x * canvas, c.screen.x - 0.01f) << c.what;
        EXPECT_GE(size.y * canvas, c.screen.y - 0.01f) << c.what;
    }
}

class ScreenFitTest : public ::testing::Test {
protected:
    // Both resets come first, because they would otherwise undo the platform and device chosen
    // after them. The reference resolution has to be set before any component is added, as the
    // notch and the cover size are expressed in its units.
    void SetUp() override {
        PlatformServices::Reset();
        engine::Engine::Reset();
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        GameHost::UIResolution() = {750.0f, 1334.0f};
        engine::DeviceScreens::Apply(*engine::DeviceScreens::Find("redmi-note-8"));  // 1080 x 2340, 84 px notch
        canvas_ = engine::GameObject::Create("Canvas");
        auto* rect = canvas_->AddComponent<RectTransform>();
        // The canvas keeps the reference size and not the device's 750 x 1625 units. The tests
        // compare offsets and cover sizes, which don't depend on this rectangle.
        rect->sizeDelta = {750, 1334};
    }
    // The canvas reference is dropped before the engine is reset, and the static resolution goes
    // back to zero so that no other test inherits it.
    void TearDown() override {
        canvas_.reset();
        PlatformServices::Reset();
        engine::Engine::Reset();
        GameHost::UIResolution() = {0.0f, 0.0f};
    }
    // A stretched panel under the canvas, with or without NotchFit.
    engine::GameObject* Panel(bool notchFit) {
        auto panel = engine::GameObject::Create("Panel", &canvas_->transform());
        auto* rect = panel->AddComponent<RectTransform>();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        rect->sizeDelta = {0, 0};
        if (notchFit) panel->AddComponent<NotchFit>();
        // The local shared_ptr ends here, so callers rely on the parent canvas to keep the panel
        // alive.
        return panel.get();
    }
    // A centred background picture of 750 x 1334 pixels.
    static engine::GameObject* Background(engine::GameObject* parent, bool withPicture = true) {
        auto bg = engine::GameObject::Create("BG", &parent->transform());
        auto* rect = bg->AddComponent<RectTransform>();
        rect->sizeDelta = {750, 1334};
        if (withPicture) bg->AddComponent<engine::ui::RawImage>()->texture = std::make_shared<engine::Texture2D>(750, 1334);
        // The component is added last, when the rectangle and the picture it measures are already
        // there.
        bg->AddComponent<BGBestfit>();
        return bg.get();
    }
    std::shared_ptr<engine::GameObject> canvas_;
};

TEST_F(ScreenFitTest, NotchFitMovesTheTopEdgeDownByTheNotch) {
    const int32_t notch = PhoneHelper::GetNotchHeight();
    // The notch is converted from screen pixels to reference height in integer arithmetic: 84 *
    // 1334 / 2340 = 47.9, cut to 47. Multiplying first matters, since 84 / 2340 alone would be 0.
    EXPECT_EQ(notch, 84 * 1334 / 2340);
    auto* rect = Panel(true)->GetComponent<RectTransform>();
    // No frame is stepped before this check, so the offset must be in place as soon as the
    // component has been added. On a stretched panel a negative offsetMax.y lowers the top edge;
    // the bottom edge stays.
    EXPECT_FLOAT_EQ(rect->offsetMax().y, -static_cast<float>(notch));
    EXPECT_FLOAT_EQ(rect->offsetMax().x, 0.0f);
    EXPECT_EQ(rect->offsetMin(), glm::vec2(0.0f));
}

TEST_F(ScreenFitTest, BackgroundExtendsUnderTheNotchOnlyInsideANotchFit) {
    const float notch = static_cast<float>(PhoneHelper::GetNotchHeight());
    ASSERT_GT(notch, 0.0f);
    engine::GameObject* fitted = Background(Panel(true));
    engine::GameObject* plain = Background(Panel(false));
    // The background is fitted during a frame, so the sizes can be read only after this step.
    engine::Engine::Step(0.02f);

    auto* f = fitted->GetComponent<RectTransform>();
    EXPECT_NEAR(f->sizeDelta.x, 913.62f, 0.05f);
    EXPECT_NEAR(f->sizeDelta.y, 1625.0f, 0.05f);
    auto* p = plain->GetComponent<RectTransform>();
    EXPECT_NEAR(p->sizeDelta.y, 1625.0f, 0.05f);
    EXPECT_EQ(p->anchoredPosition, glm::vec2(0.0f)) << "no NotchFit above: the upper offset is 0";
    // The fitted picture sits half the notch higher than the plain one.
    EXPECT_NEAR(f->anchoredPosition.y - p->anchoredPosition.y, notch / 2, 1e-3f);
}

// Neither size nor position changes, even under a NotchFit: without a texture there is no aspect
// ratio to fit.
TEST_F(ScreenFitTest, BackgroundWithoutAPictureIsLeftAlone) {
    engine::GameObject* bg = Background(Panel(true), false);
    engine::Engine::Step(0.02f);
    auto* rect = bg->GetComponent<RectTransform>();
    EXPECT_EQ(rect->sizeDelta, glm::vec2(750, 1334));
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(0, 0));
}

// The holder between panel and background has no NotchFit, so the lift shows that the search goes
// beyond the direct parent. The plain background serves as the zero to measure against.
TEST_F(ScreenFitTest, NotchFitOnTheGrandparentCounts) {
    engine::GameObject* panel = Panel(true);
    auto holder = engine::GameObject::Create("Holder", &panel->transform());
    holder->AddComponent<RectTransform>()->sizeDelta = {750, 1334};
    engine::GameObject* bg = Background(holder.get());
    engine::GameObject* plain = Background(Panel(false));
    engine::Engine::Step(0.02f);
    const float lift = bg->GetComponent<RectTransform>()->anchoredPosition.y -
                       plain->GetComponent<RectTransform>()->anchoredPosition.y;
    EXPECT_NEAR(lift, PhoneHelper::GetNotchHeight() / 2.0f, 1e-3f);
}

TEST_F(ScreenFitTest, ScriptsAddTheComponentsAndSeeTheReferenceResolution) {
    lua::LuaEnv env;
    auto r = env.DoString<std::string>(R"(
        local panel = GameObject.Find("Canvas")
        local fit = panel:AddComponent("NotchFit")
        return BGBestfit.canvasResolutionX .. "x" .. BGBestfit.canvasResolutionY .. " " .. tostring(fit ~= nil)
    )");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, "750x1334 true");
    // The component that Lua added by name is the same C++ type that native code finds on the
    // canvas.
    EXPECT_NE(canvas_->GetComponent<NotchFit>(), nullptr);
    env.Dispose();
}

struct DeviceCase {
    const char* name;
    int32_t width, height, notch;
};

// Each profile is applied over the one before it, so a value that Apply left untouched would show
// up as the previous device's. The reference profile in particular must bring the notch back to 0
// after the fixture's 84 pixels.
TEST_F(ScreenFitTest, DeviceProfilesSetTheScreenAndTheNotch) {
    const DeviceCase cases[] = {
        {"reference", 750, 1334, 0},       {"pixel-2", 1080, 1920, 0},      {"redmi-note-8", 1080, 2340, 84},
        {"pixel-7", 1080, 2400, 118},      {"iphone-x", 1125, 2436, 132},   {"galaxy-s20-ultra", 1440, 3200, 112},
    };
    for (const DeviceCase& c : cases) {
        const engine::DeviceScreen* device = engine::DeviceScreens::Find(c.name);
        ASSERT_NE(device, nullptr) << c.name;
        engine::DeviceScreens::Apply(*device);
        EXPECT_EQ(engine::Screen::width(), c.width) << c.name;
        EXPECT_EQ(engine::Screen::height(), c.height) << c.name;
        EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::Portrait) << c.name;
        EXPECT_EQ(engine::SystemInfo::deviceModel(), device->model) << c.name;
        // The same truncating conversion for each height: 118 * 1334 / 2400 gives 65, and 132 *
        // 1334 / 2436 gives 72.
        EXPECT_EQ(PhoneHelper::GetNotchHeight(), c.notch * 1334 / c.height) << c.name;
    }
    // An unknown name gives null, so the result must be checked before it is dereferenced for
    // Apply.
    EXPECT_EQ(engine::DeviceScreens::Find("nokia-3310"), nullptr);
    for (const std::string& name : engine::DeviceScreens::Names()) EXPECT_NE(engine::DeviceScreens::Find(name), nullptr);
}

}  // namespace
