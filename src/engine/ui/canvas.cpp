#include "engine/ui/canvas.h"

#include "engine/canvas_scaler.h"
#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/settings.h"

namespace engine::ui {
namespace {

void ReadCanvas(Canvas& c, const rapidjson::Value& f, SceneReadContext&) {
    c.renderMode = Canvas::RenderMode(json::Int(f, "renderMode", int32_t(c.renderMode)));
    c.sortingOrder = json::Int(f, "sortingOrder", c.sortingOrder);
}

}  // namespace

void RegisterCanvas() { ComponentRegistry::Register<Canvas>("Canvas", ReadCanvas); }

float Canvas::scaleFactor() const {
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    const float factor = scaler && scaler->enabled() ? scaler->CurrentScaleFactor() : 1.0f;
    return factor > 0.0f ? factor : 1.0f;
}

glm::vec2 Canvas::size() const {
    return glm::vec2(float(Screen::width()), float(Screen::height())) / scaleFactor();
}

}  // namespace engine::ui
