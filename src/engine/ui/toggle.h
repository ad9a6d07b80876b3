#pragma once
// A toggle: an on/off switch that runs its listeners with the new value each
// time the value changes. Listeners are run-time state: a copy of a toggle
// (Instantiate) starts without them.
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/component.h"

namespace engine::ui {

class Toggle : public Component {
public:
    class ToggleEvent {
    public:
        void AddListener(std::function<void(bool)> listener);
        void RemoveAllListeners() { listeners_.clear(); }
        size_t listenerCount() const { return listeners_.size(); }
        // Listeners added or removed by a listener take effect from the next change.
        void Invoke(bool isOn) const;

    private:
        std::vector<std::function<void(bool)>> listeners_;
    };

    Toggle() = default;
    Toggle(const Toggle& other) : Component(other), interactable(other.interactable), isOn_(other.isOn_) {}

    bool interactable = true;
    ToggleEvent onValueChanged;

    bool isOn() const { return isOn_; }
    // Sets the value; the listeners run only when it changes.
    void SetIsOn(bool on);
    // Sets the value without running the listeners (restoring a saved state).
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
    // A tap as a touch would make it: flips the value. False (and nothing
    // changes) when not interactable, disabled or inactive.
    bool Press();

private:
    bool isOn_ = false;
};

}  // namespace engine::ui
