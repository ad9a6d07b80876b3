#pragma once
// A scrollbar: a value 0..1 along its direction and the handle's share of the
// track. Listeners run in order each time the value changes; a copy starts
// without them.
#include <cstdint>

#include "engine/component.h"
#include "engine/event.h"

namespace engine::ui {

class Scrollbar : public Component {
public:
    enum class Direction : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Scrollbar() = default;
    Scrollbar(const Scrollbar& other)
        : Component(other), direction(other.direction), interactable(other.interactable),
          numberOfSteps(other.numberOfSteps), value_(other.value_), size_(other.size_) {}

    Direction direction = Direction::LeftToRight;
    bool interactable = true;
    // 0 or 1: continuous; more: the value snaps to that many evenly spaced steps.
    int32_t numberOfSteps = 0;
    Event<float> onValueChanged;

    float value() const { return value_; }
    // Clamps to 0..1 (and the steps); the listeners run when the value changed.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float size() const { return size_; }
    void SetSize(float size);

private:
    float Sanitize(float value) const;
    float value_ = 0.0f;
    float size_ = 0.2f;
};

}  // namespace engine::ui
