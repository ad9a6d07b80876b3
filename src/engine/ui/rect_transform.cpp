/*
 * Computes layout rectangles on demand from anchors, pivot, position and size delta. Sizes resolve
 * upward: size() needs the parent's rectangle, which needs its own size, until a Canvas or an
 * object without a parent rectangle ends the chain. Nothing is cached, so each result follows the
 * fields as they stand.
 */
#include "engine/ui/rect_transform.h"

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"

namespace engine::ui {
namespace {

void ReadRectTransform(RectTransform& r, const rapidjson::Value& f, SceneReadContext&) {
    r.anchorMin = json::Vec2(f, "anchorMin", r.anchorMin);
    r.anchorMax = json::Vec2(f, "anchorMax", r.anchorMax);
    r.pivot = json::Vec2(f, "pivot", r.pivot);
    r.anchoredPosition = json::Vec2(f, "anchoredPosition", r.anchoredPosition);
    r.sizeDelta = json::Vec2(f, "sizeDelta", r.sizeDelta);
    // Offsets, when given, win over position and size (the way an editor stores stretched elements).
    if (f.HasMember("offsetMin")) r.SetOffsetMin(json::Vec2(f, "offsetMin", r.offsetMin()));
    // The offset setters calculate with the pivot, so it has to be read before them.
    if (f.HasMember("offsetMax")) r.SetOffsetMax(json::Vec2(f, "offsetMax", r.offsetMax()));
}

}  // namespace

void RegisterRectTransform() { ComponentRegistry::Register<RectTransform>("RectTransform", ReadRectTransform); }

// Moves the lower-left corner and leaves the upper-right in place. With pivot 0.5, position 0 and
// sizeDelta 100, changing the offset from -50 to -30 gives sizeDelta 80 and position 10, and
// offsetMax stays 50.
void RectTransform::SetOffsetMin(glm::vec2 value) {
    const glm::vec2 delta = value - offsetMin();
    sizeDelta -= delta;
    anchoredPosition += delta * (glm::vec2(1.0f) - pivot);
}

void RectTransform::SetOffsetMax(glm::vec2 value) {
    const glm::vec2 delta = value - offsetMax();
    sizeDelta += delta;
    anchoredPosition += delta * pivot;
}

Rect RectTransform::ParentRect() const {
    if (GameObject* go = gameObject()) {
        // Only the direct parent is asked; if it has no RectTransform, the screen is used.
        if (Transform* parent = go->transform().parent())
            if (auto* parentRect = parent->GetComponent<RectTransform>()) return parentRect->rect();
    }
    return Rect{0.0f, 0.0f, float(Screen::width()), float(Screen::height())};
}

glm::vec2 RectTransform::size() const {
    if (GameObject* go = gameObject())
        if (auto* canvas = go->GetComponent<Canvas>()) return canvas->size();
    const Rect parent = ParentRect();
    // A parent 800 wide, anchors at 0.25 and 0.75 and a sizeDelta of -20 give 380.
    return glm::vec2(parent.width, parent.height) * (anchorMax - anchorMin) + sizeDelta;
}

Rect RectTransform::rect() const {
    const glm::vec2 s = size();
    return Rect{-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Rect RectTransform::RectInParent() const {
    const Rect parent = ParentRect();
    const glm::vec2 parentMin(parent.x, parent.y);
    const glm::vec2 parentSize(parent.width, parent.height);
    // parentMin is measured from the parent's pivot, so both corners are too.
    const glm::vec2 lower = parentMin + parentSize * anchorMin + offsetMin();
    const glm::vec2 upper = parentMin + parentSize * anchorMax + offsetMax();
    return Rect{lower.x, lower.y, upper.x - lower.x, upper.y - lower.y};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float newSize) {
    const int i = axis == Axis::Horizontal ? 0 : 1;
    const Rect parent = ParentRect();
    const float parentSize = i == 0 ? parent.width : parent.height;
    // This is size() solved for sizeDelta: 300 wanted in a parent of 800 with anchors 0 and 1
    // gives -500.
    sizeDelta[i] = newSize - parentSize * (anchorMax[i] - anchorMin[i]);
}

}  // namespace engine::ui
