/*
 * Loads a scrollbar from scene fields and keeps its value in range. Both setters pass through
 * Sanitize, so the stored value is finite, within 0..1 and on a step when there are steps.
 */
#include "engine/ui/scrollbar.h"

#include <algorithm>
#include <cmath>

#include "engine/component_registry.h"
#include "engine/json_fields.h"

namespace engine::ui {
namespace {

void ReadScrollbar(Scrollbar& s, const rapidjson::Value& f, SceneReadContext&) {
    s.direction = Scrollbar::Direction(std::clamp(json::Int(f, "direction", int32_t(s.direction)), 0, 3));
    s.interactable = json::Bool(f, "interactable", s.interactable);
    s.numberOfSteps = std::max(0, json::Int(f, "numberOfSteps", s.numberOfSteps));
    // numberOfSteps must be read before the value, which is snapped to it on storing.
    s.SetSize(json::Float(f, "size", s.size()));
    s.SetValueWithoutNotify(json::Float(f, "value", s.value()));
}

}  // namespace

void RegisterScrollbar() { ComponentRegistry::Register<Scrollbar>("Scrollbar", ReadScrollbar); }

float Scrollbar::Sanitize(float v) const {
    if (!std::isfinite(v)) v = 0.0f;
    v = std::clamp(v, 0.0f, 1.0f);
    // With 5 steps, 0.3 * 4 = 1.2 rounds to 1, giving 0.25.
    if (numberOfSteps > 1) v = std::round(v * float(numberOfSteps - 1)) / float(numberOfSteps - 1);
    return v;
}

void Scrollbar::SetValue(float v) {
    v = Sanitize(v);
    if (v == value_) return;
    // Stored before the listeners run, so value() already agrees with their argument.
    value_ = v;
    onValueChanged.Invoke(v);
}

void Scrollbar::SetValueWithoutNotify(float v) { value_ = Sanitize(v); }

void Scrollbar::SetSize(float s) { size_ = std::isfinite(s) ? std::clamp(s, 0.0f, 1.0f) : size_; }

}  // namespace engine::ui
