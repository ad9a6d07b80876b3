#pragma once
// Base of everything a UI renderer draws: a tint and whether it takes touches.
#include <glm/glm.hpp>

#include "engine/component.h"

namespace engine::ui {

class Graphic : public Component {
public:
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};  // RGBA, 0..1
    bool raycastTarget = true;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
};

}  // namespace engine::ui
