#pragma once
// The per-object relay of pointer events: components and scripts subscribe
// to its events instead of implementing the handler interfaces themselves.
// Get fetches the relay of an object or adds one.
#include "engine/component.h"
#include "engine/event.h"
#include "engine/events/event_handlers.h"

class EventTriggerListener : public engine::Component,
                             public engine::IPointerDownHandler,
                             public engine::IPointerUpHandler,
                             public engine::IPointerClickHandler,
                             public engine::IPointerEnterHandler,
                             public engine::IPointerExitHandler {
public:
    EventTriggerListener() = default;
    // Subscriptions are run-time state: a copy starts without them.
    EventTriggerListener(const EventTriggerListener& other) : engine::Component(other) {}

    using PointerEvent = engine::Event<engine::GameObject*>;
    PointerEvent onDown, onUp, onClick, onEnter, onExit;

    static EventTriggerListener* Get(engine::GameObject& go);

    void OnPointerDown(const engine::PointerEventData&) override { onDown.Invoke(gameObject()); }
    void OnPointerUp(const engine::PointerEventData&) override { onUp.Invoke(gameObject()); }
    void OnPointerClick(const engine::PointerEventData&) override { onClick.Invoke(gameObject()); }
    void OnPointerEnter(const engine::PointerEventData&) override { onEnter.Invoke(gameObject()); }
    void OnPointerExit(const engine::PointerEventData&) override { onExit.Invoke(gameObject()); }
};
