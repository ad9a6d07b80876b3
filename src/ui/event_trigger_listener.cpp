/*
 * Registers the pointer relay and lets callers of Get on one object share the listener already
 * there.
 */
#include "ui/event_trigger_listener.h"

#include "engine/component_registry.h"

namespace ui {
void RegisterEventTriggerListener() {
    engine::ComponentRegistry::Register<EventTriggerListener>("EventTriggerListener");
}
}  // namespace ui

EventTriggerListener* EventTriggerListener::Get(engine::GameObject& go) {
    if (auto* listener = go.GetComponent<EventTriggerListener>()) return listener;
    return go.AddComponent<EventTriggerListener>();
}
