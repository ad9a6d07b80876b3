/*
 * Registers the relay as a component and creates it on first request, so later callers for the
 * same object share its events.
 */
#include "ui/event_trigger_listener.h"

#include "engine/component_registry.h"

namespace {
[[maybe_unused]] const bool registered = engine::ComponentRegistry::Register<EventTriggerListener>("EventTriggerListener");
}  // namespace

EventTriggerListener* EventTriggerListener::Get(engine::GameObject& go) {
    if (auto* listener = go.GetComponent<EventTriggerListener>()) return listener;
    return go.AddComponent<EventTriggerListener>();
}
