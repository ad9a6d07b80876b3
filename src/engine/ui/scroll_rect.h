#pragma once
// A scroll view: drags move its content rectangle inside its viewport, along
// the enabled axes. Past the edges the content is free (Unrestricted), pulled
// back by a spring (Elastic) or stopped (Clamped). After a release it coasts
// with its velocity, slowed by decelerationRate per second (inertia). Every
// move of the content runs onValueChanged with the normalized position
// (0..1 per axis: x 0 = the content's left edge in view, y 0 = its bottom).
// Listeners are run-time state: a copy starts without them.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/events/event_handlers.h"
#include "engine/ref.h"

namespace engine::ui {

class RectTransform;
class Scrollbar;

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    enum class MovementType : int32_t { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    using ScrollRectEvent = Event<glm::vec2>;

    ScrollRect() = default;
    ScrollRect(const ScrollRect& other);
    ~ScrollRect() override;

    Ref<RectTransform> content;
    // The visible area; the scroll view's own rectangle when unset.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds the spring takes to pull the content back
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the velocity left after one second
    ScrollRectEvent onValueChanged;

    // Scrollbars follow the position, and dragging them moves the content.
    Scrollbar* horizontalScrollbar() const;
    Scrollbar* verticalScrollbar() const;
    void SetHorizontalScrollbar(Scrollbar* scrollbar);
    void SetVerticalScrollbar(Scrollbar* scrollbar);

    glm::vec2 velocity() const { return velocity_; }
    void SetVelocity(const glm::vec2& v) { velocity_ = v; }
    bool dragging() const { return dragging_; }
    // Ends the coasting (and a spring's pull) at once.
    void StopMovement() { velocity_ = glm::vec2(0.0f); }

    glm::vec2 normalizedPosition() const;
    void SetNormalizedPosition(const glm::vec2& v);
    float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    float verticalNormalizedPosition() const { return NormalizedPosition(1); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }

    // Moves the content (disabled axes keep their value); onValueChanged runs
    // when it moved.
    void SetContentAnchoredPosition(glm::vec2 position);
    // Moves the content for a listener that has already dealt with the move:
    // onValueChanged stays silent. A content moved by writing its position
    // directly is reported at the next LateUpdate.
    void SetContentAnchoredPositionWithoutNotify(glm::vec2 position);

    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;
    void LateUpdate() override;
    void OnDisable() override;
    void RemapReferences(const ObjectRemap& remap) override;

private:
    struct Bounds {
        glm::vec2 min{0.0f}, max{0.0f};
        glm::vec2 size() const { return max - min; }
    };
    RectTransform* ViewRect() const;
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    Bounds ContentBounds(const Bounds& view) const;
    // How far the content must move to be back inside its limits after moving by `delta`.
    glm::vec2 CalculateOffset(const glm::vec2& delta) const;
    float NormalizedPosition(int axis) const;
    static float NormalizedPosition(const Bounds& view, const Bounds& content, int axis);
    void SetNormalizedPosition(float value, int axis);
    glm::vec2 LocalPointer(const PointerEventData& data) const;
    // Moves the content as given and tells the listeners.
    void MoveContent(const glm::vec2& position);
    void UpdateScrollbars();
    // onValueChanged for a content moved since the last report by writing its position.
    void ReportOutsideMoves();
    void Subscribe(Ref<Scrollbar>& slot, int32_t& id, Scrollbar* scrollbar, int axis);

    Ref<Scrollbar> horizontalScrollbar_, verticalScrollbar_;
    int32_t horizontalListener_ = 0, verticalListener_ = 0;
    glm::vec2 velocity_{0.0f};
    glm::vec2 pointerStart_{0.0f};
    glm::vec2 contentStart_{0.0f};
    glm::vec2 prevPosition_{0.0f};
    // The content position listeners last heard of (or were spared).
    glm::vec2 reportedPosition_{0.0f};
    bool positionKnown_ = false;
    bool dragging_ = false;
    bool updatingScrollbars_ = false;
};

}  // namespace engine::ui
