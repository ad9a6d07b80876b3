#pragma once
// The root of a UI tree. Headless: it keeps what a renderer needs to lay the
// tree out, its size in canvas units (the screen divided by the scale factor of
// the CanvasScaler on the same object, when there is one) and its draw order.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"

namespace engine::ui {

class Canvas : public Component {
public:
    enum class RenderMode : int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int32_t sortingOrder = 0;

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The canvas's size in canvas units.
    glm::vec2 size() const;

    // The enabled canvases that no other canvas holds, of every loaded scene and
    // the persistent one, in drawing order (sortingOrder, then scene order): what
    // is drawn, and what touches reach, in that order.
    static std::vector<Canvas*> ActiveRootCanvases();
};

}  // namespace engine::ui
