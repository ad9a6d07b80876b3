#pragma once
// Scales a UI canvas to the screen. Headless: it only carries its settings,
// which the game reads (the reference resolution above all).
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/component.h"

namespace engine {

class CanvasScaler : public Component {
public:
    enum class ScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode : int32_t { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;
    float scaleFactor = 1.0f;
};

}  // namespace engine
