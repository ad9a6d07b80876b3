/*
 * Loads toggles from scenes and runs their listeners on a change. Loading sets the state silently,
 * while Press goes through SetIsOn and so notifies.
 */
#include "engine/ui/toggle.h"

#include "engine/component_registry.h"
#include "engine/json_fields.h"

namespace engine::ui {
namespace {

void ReadToggle(Toggle& t, const rapidjson::Value& f, SceneReadContext&) {
    t.interactable = json::Bool(f, "interactable", t.interactable);
    t.SetIsOnWithoutNotify(json::Bool(f, "isOn", t.isOn()));
}

}  // namespace

void RegisterToggle() { ComponentRegistry::Register<Toggle>("Toggle", ReadToggle); }

void Toggle::ToggleEvent::AddListener(std::function<void(bool)> listener) {
    // Empty functions are dropped here, because Invoke calls each entry unchecked.
    if (listener) listeners_.push_back(std::move(listener));
}

void Toggle::ToggleEvent::Invoke(bool isOn) const {
    const std::vector<std::function<void(bool)>> listeners = listeners_;  // a listener may add or remove others
    for (const auto& listener : listeners) listener(isOn);
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    // Set before Invoke: a listener that calls SetIsOn with the same value returns early instead
    // of recursing.
    isOn_ = on;
    onValueChanged.Invoke(isOn_);
}

bool Toggle::Press() {
    if (!interactable || !isActiveAndEnabled()) return false;
    SetIsOn(!isOn_);
    return true;
}

}  // namespace engine::ui
