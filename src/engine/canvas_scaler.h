#pragma once
// Scales a UI canvas to the screen. Headless: it carries its settings and
// computes the scale factor a renderer would apply (engine::ui::Canvas asks it).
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
    // Screen pixels per inch assumed by ConstantPhysicalSize (96 = one UI unit per pixel).
    float defaultDpi = 96.0f;

    // How many screen pixels one canvas unit covers on a screen of that size:
    //   ConstantPixelSize     scaleFactor
    //   ScaleWithScreenSize   by screenMatchMode over the ratios screen / reference:
    //                         MatchWidthOrHeight blends their logarithms by matchWidthOrHeight
    //                         (0 = width, 1 = height), Expand takes the smaller ratio (the
    //                         whole reference area stays visible), Shrink the larger
    //   ConstantPhysicalSize  Screen::dpi() / defaultDpi
    // A degenerate screen or reference size gives 1.
    float ComputeScaleFactor(glm::vec2 screenSize) const;
    // For the current Screen size.
    float CurrentScaleFactor() const;
};

}  // namespace engine
