/*
 * Converts between screen, world and element-local points, treating world and screen as the same
 * space when the camera is null. Element positions and hit tests start from UIRaycast::ScreenRect,
 * so they depend on the same screen rectangle.
 */
#include "engine/ui/ui_camera.h"

#include "engine/events/ui_raycast.h"
#include "engine/render/camera.h"
#include "engine/settings.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

glm::vec3 UICamera::WorldPosition(const RectTransform& rect) {
    const Rect s = UIRaycast::ScreenRect(rect);
    return {s.x + rect.pivot.x * s.width, s.y + rect.pivot.y * s.height, 0.0f};
}

glm::vec3 UICamera::WorldToScreenPoint(const Camera* camera, const glm::vec3& world) {
    return camera ? camera->WorldToScreenPoint(world) : world;
}

glm::vec3 UICamera::WorldToViewportPoint(const Camera* camera, const glm::vec3& world) {
    const glm::vec3 screen = WorldToScreenPoint(camera, world);
    const float w = float(Screen::width()), h = float(Screen::height());
    // A screen dimension of zero yields 0 rather than a division by zero; z passes through
    // unchanged.
    return {w > 0 ? screen.x / w : 0.0f, h > 0 ? screen.y / h : 0.0f, screen.z};
}

glm::vec3 UICamera::ScreenToWorldPoint(const Camera* camera, const glm::vec3& screen) {
    return camera ? camera->ScreenToWorldPoint(screen) : screen;
}

std::optional<glm::vec2> UICamera::ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                                      const glm::vec2& screenPoint) {
    const Rect s = UIRaycast::ScreenRect(rect);
    const Rect local = rect.rect();
    if (s.width <= 0.0f || s.height <= 0.0f || local.width <= 0.0f || local.height <= 0.0f) return std::nullopt;
    // Screen pixels per local unit: a rectangle 200 wide on screen and 100 wide locally has scale
    // 2, so a point 50 pixels right of the pivot becomes 25.
    const glm::vec2 scale(s.width / local.width, s.height / local.height);
    const glm::vec2 pivot(s.x + rect.pivot.x * s.width, s.y + rect.pivot.y * s.height);
    return (screenPoint - pivot) / scale;
}

bool UICamera::RectangleContainsScreenPoint(const RectTransform& rect, const glm::vec2& p) {
    const Rect s = UIRaycast::ScreenRect(rect);
    // Edges are inclusive, so two touching rectangles both contain a point on their shared edge.
    return p.x >= s.x && p.y >= s.y && p.x <= s.x + s.width && p.y <= s.y + s.height;
}

}  // namespace engine::ui
