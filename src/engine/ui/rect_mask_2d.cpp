/*
 * Tests screen points against the mask's rectangle on screen. A mask that is inactive or has no
 * RectTransform lets every point through, and points on the edge count as inside.
 */
#include "engine/ui/rect_mask_2d.h"

#include "engine/component_registry.h"
#include "engine/events/ui_raycast.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

void RegisterRectMask2d() { ComponentRegistry::Register<RectMask2D>("RectMask2D"); }

bool RectMask2D::Contains(const glm::vec2& p) const {
    if (!isActiveAndEnabled()) return true;
    const RectTransform* rect = GetComponent<RectTransform>();
    if (!rect) return true;
    const Rect r = UIRaycast::ScreenRect(*rect);
    return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.width && p.y <= r.y + r.height;
}

}  // namespace engine::ui
