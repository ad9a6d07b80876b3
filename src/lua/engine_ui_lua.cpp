// The engine's UI components as scripts see them.
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_anchor.h"
#include "engine/ui/toggle.h"
#include "engine/component.h"
#include "lua/lua_class.h"

namespace {
// Carries no data. It only gives the UI table below a C++ type to be registered under, since Click
// is called as a free function and belongs to no class.
struct UIFunctions final {};
}  // namespace

// The components name engine::Component as their base, directly or by way of TextLabel. Rect and
// UI stand apart: one is a plain value, the other a holder for a function.
SALVO_LUA_MODULE(engine_ui) {
    using namespace engine::ui;
    lua::Enum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                         {"UpperCenter", TextAnchor::UpperCenter},
                                         {"UpperRight", TextAnchor::UpperRight},
                                         {"MiddleLeft", TextAnchor::MiddleLeft},
                                         {"MiddleCenter", TextAnchor::MiddleCenter},
                                         {"MiddleRight", TextAnchor::MiddleRight},
                                         {"LowerLeft", TextAnchor::LowerLeft},
                                         {"LowerCenter", TextAnchor::LowerCenter},
                                         {"LowerRight", TextAnchor::LowerRight}});

    // Both kinds of label share their members.
    lua::Class<TextLabel>("TextLabel")
        .Base<engine::Component>()
        .Field("text", &TextLabel::text)
        .Field("fontSize", &TextLabel::fontSize)
        .Field("alignment", &TextLabel::alignment)
        .Field("richText", &TextLabel::richText)
        .Property("parsedText", [](const TextLabel& t) { return t.parsedText(); });
    // Adds nothing of its own, and neither does TextMeshProUGUI below. A member added to TextLabel
    // therefore appears on both.
    lua::Class<Text>("Text").Base<TextLabel>();
    lua::Class<TextMeshProUGUI>("TextMeshProUGUI").Base<TextLabel>();
    // Scripts can change the picture in two ways, by assigning a sprite they hold or by giving
    // SetSprite an atlas tag and a name.
    lua::Class<Image>("Image")
        .Base<engine::Component>()
        .Field("sprite", &Image::sprite)
        .Field("fillAmount", &Image::fillAmount)
        .Method("SetSprite", &Image::SetSprite, "atlasTag, name");
    // A rectangle travels as a Rect value (x, y, width, height), a size as a Vector2.
    lua::Class<engine::Rect>("Rect")
        .Factory([] { return std::make_shared<engine::Rect>(); })
        .Factory(
            [](float x, float y, float w, float h) {
                // The last two numbers are a size, not a second corner: 10, 20, 100, 50 covers x
                // from 10 to 110 and y from 20 to 70.
                return std::make_shared<engine::Rect>(engine::Rect{x, y, w, h});
            },
            "x, y, width, height")
        .Field("x", &engine::Rect::x)
        .Field("y", &engine::Rect::y)
        .Field("width", &engine::Rect::width)
        .Field("height", &engine::Rect::height);
    // The uvRect getter returns a copy, so writing to a field of the result, as in image.uvRect.x
    // = 0.5, does not change the image. A script has to assign a whole Rect or call SetUVRect.
    lua::Class<RawImage>("RawImage")
        .Base<engine::Component>()
        .Property(
            "uvRect", [](const RawImage& r) { return r.uvRect; },
            [](RawImage& r, const engine::Rect& v) { r.uvRect = v; })
        .Property(
            "texture", [](const RawImage& r) { return r.texture; },
            [](RawImage& r, const std::shared_ptr<engine::Texture2D>& t) { r.texture = t; })
        .Method("SetTexture", &RawImage::SetTexture, "atlasTag")
        .Method(
            "SetUVRect",
            [](RawImage& r, float x, float y, float w, float h) {
                // Replaces all four values at once, with the same effect as assigning uvRect but
                // without making a Rect in the script first.
                r.uvRect = {x, y, w, h};
            },
            "x, y, width, height");
    // The onClick event is not handed out; scripts reach it through the two listener methods.
    // AddListener returns nothing, so listeners are removed together and not one by one.
    lua::Class<Button>("Button")
        .Base<engine::Component>()
        .Field("interactable", &Button::interactable)
        .Method(
            "AddListener", [](Button& b, std::function<void()> f) { b.onClick.AddListener(std::move(f)); }, "callback")
        .Method("RemoveAllListeners", [](Button& b) { b.onClick.RemoveAllListeners(); })
        .Method("Press", &Button::Press);
    // Assigning isOn runs SetIsOn, where interactable is written directly. Listeners receive a
    // bool, unlike those of Button, which are called with no argument.
    lua::Class<Toggle>("Toggle")
        .Base<engine::Component>()
        .Field("interactable", &Toggle::interactable)
        .Property("isOn", &Toggle::isOn, &Toggle::SetIsOn)
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify, "isOn")
        .Method(
            "AddListener", [](Toggle& t, std::function<void(bool)> f) { t.onValueChanged.AddListener(std::move(f)); },
            "callback")
        .Method("RemoveAllListeners", [](Toggle& t) { t.onValueChanged.RemoveAllListeners(); })
        .Method("Press", &Toggle::Press);
    // The size has no setter. Scripts change it through the fields it can depend on, such as
    // sizeDelta and the anchors, or through SetSizeWithCurrentAnchors.
    lua::Class<RectTransform>("RectTransform")
        .Base<engine::Component>()
        .Property("size", [](const RectTransform& r) { return r.size(); })
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Method(
            "SetSizeWithCurrentAnchors",
            [](RectTransform& r, int32_t axis, float size) {
                // Only 1 selects the vertical axis. Any other number, 0 as well as 2 or -1, is
                // taken as horizontal and raises no error.
                r.SetSizeWithCurrentAnchors(axis == 1 ? RectTransform::Axis::Vertical : RectTransform::Axis::Horizontal,
                                            size);
            },
            "axis, size");
    // Read-only to scripts, as no setter is given.
    lua::Class<Canvas>("Canvas").Base<engine::Component>().Property("scaleFactor", &Canvas::scaleFactor);
    // UI.Click("UI/Canvas/prebreaking/Buttons/Confirm"), for tests and tools driving the interface.
    lua::Class<UIFunctions>("UI").Static(
        "Click", [](const std::string& path) { return Click(path); }, "path");
}
