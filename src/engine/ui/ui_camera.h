#pragma once
// Conversions between screen points, UI elements and the camera that shows the
// UI. Overlay canvases draw in screen space: an element's world position is
// the screen pixel of its pivot (z 0), and a null camera means that space.
#include <optional>

#include <glm/glm.hpp>

namespace engine {
class Camera;
}

namespace engine::ui {

class RectTransform;

class UICamera final {
public:
    // The world position of the element's pivot.
    static glm::vec3 WorldPosition(const RectTransform& rect);
    // World point to viewport (0..1 from the lower-left corner, z the depth);
    // without a camera the world is the screen in pixels.
    static glm::vec3 WorldToViewportPoint(const Camera* camera, const glm::vec3& world);
    static glm::vec3 WorldToScreenPoint(const Camera* camera, const glm::vec3& world);
    static glm::vec3 ScreenToWorldPoint(const Camera* camera, const glm::vec3& screen);
    // The screen point in the element's pivot-relative space (canvas units);
    // nothing for an element without a size.
    static std::optional<glm::vec2> ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                                       const glm::vec2& screenPoint);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, const glm::vec2& screenPoint);
};

}  // namespace engine::ui
