#pragma once
// A button: clicking it runs its listeners in the order they were added.
// Listeners are run-time state: a copy of a button (Instantiate) starts without
// them.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace engine::ui {

class Button : public Component {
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
};

// Clicks the button on the object at `path` ("UI/Canvas/prebreaking/Buttons/Confirm").
// When several objects have that path, the first clickable one is pressed, so
// a template's inactive copy never hides a live dialog. False, with one log line,
// when there is no such object, no button on it, or none is clickable.
bool Click(std::string_view path);

}  // namespace engine::ui
