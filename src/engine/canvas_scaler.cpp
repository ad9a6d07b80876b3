/*
 * Works out how many screen pixels a canvas unit covers. The settings can come from scene data
 * through ReadCanvasScaler; CurrentScaleFactor passes the Screen size to ComputeScaleFactor, which
 * reads the settings afresh and stores nothing between calls.
 */
#include "engine/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/settings.h"

namespace engine {
namespace {
void ReadCanvasScaler(CanvasScaler& c, const rapidjson::Value& f, SceneReadContext&) {
    // A number outside the enum matches no case in ComputeScaleFactor and so acts as
    // ScaleWithScreenSize; an unknown screenMatchMode likewise acts as MatchWidthOrHeight.
    c.uiScaleMode = CanvasScaler::ScaleMode(json::Int(f, "uiScaleMode", int32_t(c.uiScaleMode)));
    c.referenceResolution = json::Vec2(f, "referenceResolution", c.referenceResolution);
    c.screenMatchMode = CanvasScaler::ScreenMatchMode(json::Int(f, "screenMatchMode", int32_t(c.screenMatchMode)));
    c.matchWidthOrHeight = json::Float(f, "matchWidthOrHeight", c.matchWidthOrHeight);
    c.scaleFactor = json::Float(f, "scaleFactor", c.scaleFactor);
    c.defaultDpi = json::Float(f, "defaultDpi", c.defaultDpi);
}
}  // namespace

void RegisterCanvasScaler() { ComponentRegistry::Register<CanvasScaler>("CanvasScaler", ReadCanvasScaler); }

float CanvasScaler::ComputeScaleFactor(glm::vec2 screenSize) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            return scaleFactor;
        case ScaleMode::ConstantPhysicalSize:
            return defaultDpi > 0.0f && Screen::dpi() > 0.0f ? Screen::dpi() / defaultDpi : 1.0f;
        case ScaleMode::ScaleWithScreenSize:
            break;
    }
    // Keeps zero out of the division and the logarithms below.
    if (screenSize.x <= 0.0f || screenSize.y <= 0.0f || referenceResolution.x <= 0.0f ||
        referenceResolution.y <= 0.0f)
        return 1.0f;
    // A 1600x900 screen over 800x600 gives 2 and 1.5, so Expand returns 1.5 and Shrink 2.
    const glm::vec2 ratio = screenSize / referenceResolution;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(ratio.x, ratio.y);
        case ScreenMatchMode::Shrink:
            return std::max(ratio.x, ratio.y);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // Blending in log space keeps halving and doubling symmetric.
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Ratios 2 and 0.5 at match 0.5 have logarithms 1 and -1, which cancel to a scale of 1; a
    // plain average would give 1.25.
    const float logScale = std::log2(ratio.x) * (1.0f - match) + std::log2(ratio.y) * match;
    return std::exp2(logScale);
}

float CanvasScaler::CurrentScaleFactor() const {
    return ComputeScaleFactor(glm::vec2(float(Screen::width()), float(Screen::height())));
}

}  // namespace engine
