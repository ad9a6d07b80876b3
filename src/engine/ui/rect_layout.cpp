/*
 * Converts a pivot between layout spaces by summing parent-relative offsets up the tree, or by
 * comparing screen positions when that walk never meets the ancestor. The walk also ends at a
 * parent without a RectTransform.
 */
#include "engine/ui/rect_layout.h"

#include "engine/events/ui_raycast.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {
namespace {

const RectTransform* ParentRectOf(const RectTransform& r) {
    GameObject* go = r.gameObject();
    Transform* parent = go ? go->transform().parent() : nullptr;
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

glm::vec2 ScreenPivot(const RectTransform& r) {
    const Rect s = UIRaycast::ScreenRect(r);
    return glm::vec2(s.x, s.y) + r.pivot * glm::vec2(s.width, s.height);
}

}  // namespace

glm::vec2 PivotInAncestor(const RectTransform& rect, const RectTransform& ancestor) {
    glm::vec2 offset(0.0f);
    for (const RectTransform* r = &rect; r; r = ParentRectOf(*r)) {
        if (r == &ancestor) return offset;
        const Rect inParent = r->RectInParent();
        const Rect local = r->rect();
        // The lower-left corner seen from the parent minus the same corner seen from the pivot is
        // the pivot's place in the parent: 10 - (-50) = 60.
        offset += glm::vec2(inParent.x - local.x, inParent.y - local.y);
    }
    const Canvas* canvas = ancestor.gameObject() ? ancestor.gameObject()->GetComponentInParent<Canvas>() : nullptr;
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    // Screen positions are in pixels, so the ancestor's canvas scale turns their difference into
    // canvas units.
    return (ScreenPivot(rect) - ScreenPivot(ancestor)) / scale;
}

}  // namespace engine::ui
