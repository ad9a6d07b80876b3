// The engine's scroll views, scrollbars, transparency groups, clip masks and
// UI camera conversions as scripts see them.
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/render/camera.h"
#include "engine/render/shader_globals.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/ui_camera.h"
#include "lua/lua_class.h"

namespace {

using namespace engine::ui;

// ScrollRect hands out its onValueChanged event as an object, so the event type is registered as a
// class too and scripts write scroll.onValueChanged:AddListener(f). Scrollbar works differently
// and has the listener methods on the component itself.
void BindScrollRect() {
    using Event = ScrollRect::ScrollRectEvent;
    // AddListener returns the id that RemoveListener takes, so a script that wants to drop a
    // single listener later has to keep it. The dotted name places the class under ScrollRect.
    lua::Class<Event>("ScrollRect.ScrollRectEvent")
        .Method(
            "AddListener", [](Event& e, std::function<void(glm::vec2)> f) { return e.Add(std::move(f)); }, "callback")
        .Method(
            "RemoveListener", [](Event& e, int32_t id) { e.Remove(id); }, "id")
        .Method("RemoveAllListeners", [](Event& e) { e.Clear(); });
    // Content and viewport are held in wrappers, so lambdas hand out the pointer inside and assign
    // a new one. Members with an engine setter, such as velocity and the scrollbars, are bound
    // through it, while plain settings such as inertia are written directly. The setter of
    // normalizedPosition is a lambda that fixes the script form to a single vector. Dragging can
    // only be read. MovementType is nested, so scripts write ScrollRect.MovementType.Elastic.
    lua::Class<ScrollRect>("ScrollRect")
        .Base<engine::Component>()
        .Property(
            "content", [](const ScrollRect& s) { return s.content.get(); },
            [](ScrollRect& s, RectTransform* r) { s.content = r; })
        .Property(
            "viewport", [](const ScrollRect& s) { return s.viewport.get(); },
            [](ScrollRect& s, RectTransform* r) { s.viewport = r; })
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("onValueChanged", &ScrollRect::onValueChanged)
        .Property("horizontalScrollbar", &ScrollRect::horizontalScrollbar, &ScrollRect::SetHorizontalScrollbar)
        .Property("verticalScrollbar", &ScrollRect::verticalScrollbar, &ScrollRect::SetVerticalScrollbar)
        .Property("velocity", &ScrollRect::velocity, &ScrollRect::SetVelocity)
        .Property("normalizedPosition", &ScrollRect::normalizedPosition,
                  [](ScrollRect& s, glm::vec2 v) { s.SetNormalizedPosition(v); })
        .Property("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
                  &ScrollRect::SetHorizontalNormalizedPosition)
        .Property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
                  &ScrollRect::SetVerticalNormalizedPosition)
        .Property("dragging", &ScrollRect::dragging)
        .Method("StopMovement", &ScrollRect::StopMovement)
        .Method("SetContentAnchoredPosition", &ScrollRect::SetContentAnchoredPosition, "position")
        .Enum<ScrollRect::MovementType>("MovementType", {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
                                                         {"Elastic", ScrollRect::MovementType::Elastic},
                                                         {"Clamped", ScrollRect::MovementType::Clamped}});
    // Value and size go through their setters, while numberOfSteps and interactable are written
    // directly. A listener here receives one float, where a ScrollRect listener receives a vector
    // with both axes.
    lua::Class<Scrollbar>("Scrollbar")
        .Base<engine::Component>()
        .Property("value", &Scrollbar::value, &Scrollbar::SetValue)
        .Property("size", &Scrollbar::size, &Scrollbar::SetSize)
        .Field("numberOfSteps", &Scrollbar::numberOfSteps)
        .Field("interactable", &Scrollbar::interactable)
        .Method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify, "value")
        .Method(
            "AddListener",
            [](Scrollbar& s, std::function<void(float)> f) { return s.onValueChanged.Add(std::move(f)); }, "callback")
        .Method("RemoveAllListeners", [](Scrollbar& s) { s.onValueChanged.Clear(); });
}

// Covers more than groups and masks: two components come first, then UICamera and Shader, which
// offer static functions only and are not used through an object.
void BindGroupsAndMasks() {
    // The four members are bound as fields, so a script's write lands in the member without
    // running a setter.
    lua::Class<CanvasGroup>("CanvasGroup")
        .Base<engine::Component>()
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    lua::Class<RectMask2D>("RectMask2D")
        .Base<engine::Component>()
        .Method("Contains", &RectMask2D::Contains, "screenPoint");
    // Nothing is remembered between calls, as far as the arguments go: each function is given the
    // camera or rectangle it works on, and it comes first, before the point. Swapping the two in a
    // script does not match the signature.
    lua::Class<UICamera>("UICamera")
        .Static("WorldPosition", &UICamera::WorldPosition, "rect")
        .Static("WorldToViewportPoint", &UICamera::WorldToViewportPoint, "camera, world")
        .Static("WorldToScreenPoint", &UICamera::WorldToScreenPoint, "camera, world")
        .Static("ScreenToWorldPoint", &UICamera::ScreenToWorldPoint, "camera, screen")
        .Static("ScreenPointToLocalPointInRectangle", &UICamera::ScreenPointToLocalPointInRectangle,
                "rect, screenPoint")
        .Static("RectangleContainsScreenPoint", &UICamera::RectangleContainsScreenPoint, "rect, screenPoint");
    // Only float globals are bound, and they are found by name, so a script has to use the same
    // string for setting and for reading.
    lua::Class<engine::Shader>("Shader")
        .Static("SetGlobalFloat", &engine::Shader::SetGlobalFloat, "name, value")
        .Static("GetGlobalFloat", &engine::Shader::GetGlobalFloat, "name");
}

}  // namespace

// Both calls are needed: the first registers the scrolling types, the second the groups, masks,
// camera conversions and shader globals.
SALVO_LUA_MODULE(engine_ui_scroll) {
    BindScrollRect();
    BindGroupsAndMasks();
}
