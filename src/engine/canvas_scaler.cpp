#include "engine/canvas_scaler.h"

#include "engine/component_registry.h"
#include "engine/json_fields.h"

namespace engine {
namespace {
void ReadCanvasScaler(CanvasScaler& c, const rapidjson::Value& f, SceneReadContext&) {
    c.uiScaleMode = CanvasScaler::ScaleMode(json::Int(f, "uiScaleMode", int32_t(c.uiScaleMode)));
    c.referenceResolution = json::Vec2(f, "referenceResolution", c.referenceResolution);
    c.screenMatchMode = CanvasScaler::ScreenMatchMode(json::Int(f, "screenMatchMode", int32_t(c.screenMatchMode)));
    c.matchWidthOrHeight = json::Float(f, "matchWidthOrHeight", c.matchWidthOrHeight);
    c.scaleFactor = json::Float(f, "scaleFactor", c.scaleFactor);
}
const bool registered = ComponentRegistry::Register<CanvasScaler>("CanvasScaler", ReadCanvasScaler);
}  // namespace
}  // namespace engine
