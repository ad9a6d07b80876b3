#pragma once
// A rectangular clipping mask: the element's children show, and take touches,
// only inside its rectangle.
#include <glm/glm.hpp>

#include "engine/component.h"

namespace engine::ui {

class RectMask2D : public Component {
public:
    // Whether the screen point lies inside the mask's rectangle (always true while disabled).
    bool Contains(const glm::vec2& screenPoint) const;
};

}  // namespace engine::ui
