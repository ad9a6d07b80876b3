#pragma once
// A button: clicking it (a tap that ends over it without dragging, or Press)
// runs its listeners in the order they were added.
// Listeners are run-time state: a copy of a button (Instantiate) starts without
// them.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/events/event_handlers.h"

namespace engine::ui {

class Button : public Component, public IPointerDownHandler, public IPointerClickHandler {
public:
    class ButtonClickedEvent {
    public:
        void AddListener(std::function<void()> listener);
        void RemoveAllListeners() { listeners_.clear(); }
        size_t listenerCount() const { return listeners_.size(); }
        // Listeners added or removed by a listener take effect from the next click.
        void Invoke() const;

    private:
        std::vector<std::function<void()>> listeners_;
    };

    Button() = default;
    Button(const Button& other) : Component(other), interactable(other.interactable) {}

    bool interactable = true;
    ButtonClickedEvent onClick;

    // Whether a touch would click it: interactable, enabled and its object active.
    bool IsClickable() const { return interactable && isActiveAndEnabled(); }
    // A click as a touch would make it; false (and nothing runs) when not clickable.
    bool Press();
    // A press on the button is its own (not its list's), so that the tap that ends
    // over it clicks it; a drag that ends over it (a flick of the list) does not.
    void OnPointerDown(const PointerEventData&) override {}
    void OnPointerClick(const PointerEventData& data) override;
};

// Clicks the button on the object at `path` ("UI/Canvas/prebreaking/Buttons/Confirm").
// When several objects have that path, the first clickable one is pressed, so
// a template's inactive copy never hides a live dialog. False, with one log line,
// when there is no such object, no button on it, or none is clickable.
bool Click(std::string_view path);

}  // namespace engine::ui
