#pragma once
// The layout rectangle of a UI element, relative to its parent's rectangle:
// anchors (fractions of the parent's size), a pivot (fraction of its own size),
// the pivot's position from the anchor point, and the size beyond the anchors.
// It sits beside the object's Transform; the rectangle of the object that
// carries the Canvas is the canvas's size.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/settings.h"

namespace engine::ui {

class RectTransform : public Component {
public:
    enum class Axis : int32_t { Horizontal = 0, Vertical = 1 };

    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // Lower-left and upper-right corners relative to the anchors.
    glm::vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    glm::vec2 offsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1.0f) - pivot); }
    void SetOffsetMin(glm::vec2 value);
    void SetOffsetMax(glm::vec2 value);

    // The rectangle in its own space: x, y is the lower-left corner relative to the pivot.
    Rect rect() const;
    glm::vec2 size() const;
    // The rectangle in the parent's space, the way a renderer places it.
    Rect RectInParent() const;
    // Makes the size along `axis` equal `size` with the anchors as they are.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle of the parent element (the canvas's for a top element), or
    // the screen's when there is none.
    Rect ParentRect() const;
};

}  // namespace engine::ui
