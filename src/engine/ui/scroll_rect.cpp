/*
 * Scrolls a content rectangle inside a view in answer to drags, inertia, scrollbars and scripts.
 * The drag handlers place the content from a recorded start, and LateUpdate carries the motion on
 * after release or brings the content back to its bounds. Bounds are compared in the view's
 * pivot-relative space. Content and scrollbars drive each other, so updatingScrollbars_ breaks the
 * loop, while reportedPosition_ tells moves already announced from positions written straight to
 * the content.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/smooth_damp.h"

namespace engine::ui {
namespace {

// A missing key, an unknown path or an object without a RectTransform gives null. For the
// viewport, ViewRect then falls back to the scroll rect's own rectangle.
RectTransform* RectOf(SceneReadContext& ctx, const rapidjson::Value& f, const char* key) {
    const std::string path = json::String(f, key);
    GameObject* go = path.empty() ? nullptr : ctx.FindObject(path);
    return go ? go->GetComponent<RectTransform>() : nullptr;
}

// "content" and "viewport" are object paths from the top of the description.
void ReadScrollRect(ScrollRect& s, const rapidjson::Value& f, SceneReadContext& ctx) {
    s.content = RectOf(ctx, f, "content");
    s.viewport = RectOf(ctx, f, "viewport");
    s.horizontal = json::Bool(f, "horizontal", s.horizontal);
    s.vertical = json::Bool(f, "vertical", s.vertical);
    s.movementType = ScrollRect::MovementType(std::clamp(json::Int(f, "movementType", int32_t(s.movementType)), 0, 2));
    s.elasticity = json::Float(f, "elasticity", s.elasticity);
    s.inertia = json::Bool(f, "inertia", s.inertia);
    s.decelerationRate = json::Float(f, "decelerationRate", s.decelerationRate);
}

// How far past the edge a drag has pulled, shown with resistance.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0.0f) return 0.0f;
    // The result keeps the sign of the pull and stays below the view's size: in a view of 100, a
    // pull of 100 shows as about 35.5.
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

}  // namespace

void RegisterScrollRect() { ComponentRegistry::Register<ScrollRect>("ScrollRect", ReadScrollRect); }

// Scrollbar links, listener ids, velocity and drag state are left out on purpose: the ids belong
// to subscriptions that call the original, so a copy has to be given its own scrollbars.
ScrollRect::ScrollRect(const ScrollRect& other)
    : Component(other), content(other.content), viewport(other.viewport), horizontal(other.horizontal),
      vertical(other.vertical), movementType(other.movementType), elasticity(other.elasticity),
      inertia(other.inertia), decelerationRate(other.decelerationRate) {}

ScrollRect::~ScrollRect() {
    // A scrollbar that was destroyed first gives null here; one that lives on has its callback
    // removed.
    if (Scrollbar* s = horizontalScrollbar_.get()) s->onValueChanged.Remove(horizontalListener_);
    if (Scrollbar* s = verticalScrollbar_.get()) s->onValueChanged.Remove(verticalListener_);
}

Scrollbar* ScrollRect::horizontalScrollbar() const { return horizontalScrollbar_.get(); }
Scrollbar* ScrollRect::verticalScrollbar() const { return verticalScrollbar_.get(); }
void ScrollRect::SetHorizontalScrollbar(Scrollbar* s) { Subscribe(horizontalScrollbar_, horizontalListener_, s, 0); }
void ScrollRect::SetVerticalScrollbar(Scrollbar* s) { Subscribe(verticalScrollbar_, verticalListener_, s, 1); }

void ScrollRect::Subscribe(Ref<Scrollbar>& slot, int32_t& id, Scrollbar* scrollbar, int axis) {
    // The id is valid only for the old scrollbar's event, so it is used before the slot changes.
    if (Scrollbar* old = slot.get()) old->onValueChanged.Remove(id);
    slot = scrollbar;
    id = 0;
    if (!scrollbar) return;
    Ref<ScrollRect> self(this);
    id = scrollbar->onValueChanged.Add([self, axis](float value) {
        ScrollRect* s = self.get();
        // Values that arrive while UpdateScrollbars is writing to the bars are dropped, or they
        // would move the content again.
        if (s && !s->updatingScrollbars_) s->SetNormalizedPosition(value, axis);
    });
    UpdateScrollbars();
}

RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return GetComponent<RectTransform>();
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    const RectTransform* view = ViewRect();
    if (!view) return {};
    const Rect r = view->rect();
    return {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const { return ContentBounds(ViewBounds()); }

ScrollRect::Bounds ScrollRect::ContentBounds(const Bounds& v) const {
    const RectTransform* c = content.get();
    const RectTransform* view = ViewRect();
    if (!c || !view) return {};
    const Rect local = c->rect();
    const glm::vec2 pivot = PivotInAncestor(*c, *view);
    Bounds b{pivot + glm::vec2(local.x, local.y), pivot + glm::vec2(local.x + local.width, local.y + local.height)};
    // Content smaller than the view counts as view-sized, placed by its pivot.
    for (int axis = 0; axis < 2; ++axis) {
        // With a view 100 high, content 60 high and pivot 1, the excess of 40 all goes below and
        // the top edge stays put.
        const float excess = v.size()[axis] - b.size()[axis];
        if (excess <= 0.0f) continue;
        b.min[axis] -= excess * c->pivot[axis];
        b.max[axis] += excess * (1.0f - c->pivot[axis]);
    }
    return b;
}

// Returns the correction that would bring the content back to the view's edge after a further move
// by `delta`; nothing is moved here. Axes that are switched off get zero.
glm::vec2 ScrollRect::CalculateOffset(const glm::vec2& delta) const {
    glm::vec2 offset(0.0f);
    if (movementType == MovementType::Unrestricted || !content.get()) return offset;
    const Bounds v = ViewBounds();
    Bounds c = ContentBounds(v);
    const bool enabled[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!enabled[axis]) continue;
        c.min[axis] += delta[axis];
        c.max[axis] += delta[axis];
        // With a view from 0 to 100 and content from 0 to 300, a delta of 20 puts the content's
        // left edge at 20, so minOffset is -20 and becomes the correction.
        const float minOffset = v.min[axis] - c.min[axis];
        const float maxOffset = v.max[axis] - c.max[axis];
        // The leading edge wins: left for x, top for y.
        if (axis == 0) {
            // The small tolerance keeps rounding errors from counting as a gap.
            if (minOffset < -0.001f) offset.x = minOffset;
            else if (maxOffset > 0.001f) offset.x = maxOffset;
        } else {
            if (maxOffset > 0.001f) offset.y = maxOffset;
            else if (minOffset < -0.001f) offset.y = minOffset;
        }
    }
    return offset;
}

glm::vec2 ScrollRect::normalizedPosition() const {
    const Bounds v = ViewBounds();
    const Bounds c = ContentBounds(v);
    return {NormalizedPosition(v, c, 0), NormalizedPosition(v, c, 1)};
}

float ScrollRect::NormalizedPosition(int axis) const {
    const Bounds v = ViewBounds();
    return NormalizedPosition(v, ContentBounds(v), axis);
}

float ScrollRect::NormalizedPosition(const Bounds& v, const Bounds& c, int axis) {
    const float hidden = c.size()[axis] - v.size()[axis];
    // Content that fits has nothing to scroll, and dividing by `hidden` would fail, so the answer
    // is one end or the other.
    if (hidden <= 0.0f) return v.min[axis] > c.min[axis] ? 1.0f : 0.0f;
    // A view from 0 to 100 over content from -50 to 250 hides 200, and 50 / 200 gives 0.25.
    return (v.min[axis] - c.min[axis]) / hidden;
}

void ScrollRect::SetNormalizedPosition(const glm::vec2& value) {
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = content.get();
    // An infinity or NaN would stay in the content's position and spoil each later calculation.
    if (!c || !std::isfinite(value)) return;
    const Bounds v = ViewBounds();
    const Bounds b = ContentBounds(v);
    const float hidden = b.size()[axis] - v.size()[axis];
    // The inverse of NormalizedPosition: 0.25 with 200 hidden puts the content's lower edge 50
    // below the view's.
    const float wantedMin = v.min[axis] - value * hidden;
    glm::vec2 position = c->anchoredPosition;
    position[axis] += wantedMin - b.min[axis];
    // Differences of up to 0.01 are ignored, so a bar repeating the present value neither moves
    // the content nor stops its glide.
    if (std::fabs(position[axis] - c->anchoredPosition[axis]) > 0.01f) {
        velocity_[axis] = 0.0f;
        // Placed along the axis even when dragging along it is off: scripts may place it.
        MoveContent(position);
    }
}

void ScrollRect::SetContentAnchoredPosition(glm::vec2 position) {
    RectTransform* c = content.get();
    if (!c) return;
    // A locked axis keeps its present coordinate. Drags and LateUpdate come through here for that
    // reason.
    if (!horizontal) position.x = c->anchoredPosition.x;
    if (!vertical) position.y = c->anchoredPosition.y;
    MoveContent(position);
}

void ScrollRect::SetContentAnchoredPositionWithoutNotify(glm::vec2 position) {
    RectTransform* c = content.get();
    if (!c) return;
    c->anchoredPosition = position;
    // Recording the position as already reported is what keeps ReportOutsideMoves silent about it
    // later.
    reportedPosition_ = position;
    positionKnown_ = true;
    UpdateScrollbars();
}

void ScrollRect::MoveContent(const glm::vec2& position) {
    RectTransform* c = content.get();
    // An unchanged position ends here, so listeners are not called again for the same place.
    if (!c || position == c->anchoredPosition) return;
    c->anchoredPosition = position;
    reportedPosition_ = position;
    positionKnown_ = true;
    // The bars are brought up to date before listeners run, so a listener that reads them sees the
    // new position.
    UpdateScrollbars();
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::ReportOutsideMoves() {
    RectTransform* c = content.get();
    if (!c) return;
    const glm::vec2 position = c->anchoredPosition;
    // The first call only records where the content is; there is no earlier position to compare it
    // with.
    const bool moved = positionKnown_ && position != reportedPosition_;
    reportedPosition_ = position;
    positionKnown_ = true;
    if (!moved) return;
    UpdateScrollbars();
    onValueChanged.Invoke(normalizedPosition());
}

glm::vec2 ScrollRect::LocalPointer(const PointerEventData& data) const {
    const Canvas* canvas = gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr;
    // Converts screen pixels to canvas units, as anchoredPosition uses: 30 pixels at factor 2 are
    // 15 units.
    return data.position / (canvas ? canvas->scaleFactor() : 1.0f);
}

void ScrollRect::OnBeginDrag(const PointerEventData& data) {
    if (!isActiveAndEnabled() || !content.get()) return;
    velocity_ = glm::vec2(0.0f);
    pointerStart_ = LocalPointer(data);
    contentStart_ = content->anchoredPosition;
    dragging_ = true;
}

void ScrollRect::OnDrag(const PointerEventData& data) {
    if (!dragging_ || !isActiveAndEnabled() || !content.get()) return;
    // Measured from the start of the drag rather than the last event, so earlier corrections do
    // not add up.
    glm::vec2 position = contentStart_ + (LocalPointer(data) - pointerStart_);
    // The bounds reflect where the content is now, so the step is taken from there and not from
    // contentStart_.
    const glm::vec2 offset = CalculateOffset(position - content->anchoredPosition);
    position += offset;
    // The offset has put the content at the edge; an elastic one is then let past it by the damped
    // amount. An offset of -100 in a view of 100 leaves it about 35.5 beyond.
    if (movementType == MovementType::Elastic) {
        const Bounds v = ViewBounds();
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0.0f) position[axis] -= RubberDelta(offset[axis], v.size()[axis]);
    }
    SetContentAnchoredPosition(position);
}

// velocity_ is kept, so that LateUpdate can let the content glide on.
void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::OnDisable() {
    // Without this reset, the content could go on gliding or following an old drag once enabled
    // again.
    dragging_ = false;
    velocity_ = glm::vec2(0.0f);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    const float dt = Time::unscaledDeltaTime();
    const glm::vec2 offset = CalculateOffset(glm::vec2(0.0f));
    if (!dragging_ && dt > 0.0f && (offset != glm::vec2(0.0f) || velocity_ != glm::vec2(0.0f))) {
        glm::vec2 position = c->anchoredPosition;
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0.0f) {
                float speed = velocity_[axis];
                // `speed` starts from the stored velocity, so the pull back continues smoothly
                // from the glide that overshot.
                position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity, dt);
                velocity_[axis] = std::fabs(speed) < 1.0f ? 0.0f : speed;
            } else if (inertia) {
                // The power of dt makes the slowdown independent of frame rate: a rate of 0.25
                // halves the speed in half a second, in however many frames.
                velocity_[axis] *= std::pow(decelerationRate, dt);
                // The decay alone would never reach zero, so speeds under one unit a second are
                // cut off.
                if (std::fabs(velocity_[axis]) < 1.0f) velocity_[axis] = 0.0f;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0.0f;
            }
        }
        // Checked against the position about to be set, so clamped content never shows a frame
        // past the edge on an axis that scrolls.
        if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition);
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0.0f) {
        const glm::vec2 newVelocity = (c->anchoredPosition - prevPosition_) / dt;
        // Blending evens out jerky pointer movement: at dt 0.02 the new speed counts for a fifth.
        // The cap keeps a frame longer than 0.1 seconds from overshooting the measured speed.
        velocity_ = glm::mix(velocity_, newVelocity, std::min(1.0f, dt * 10.0f));
    }
    if (!horizontal) velocity_.x = 0.0f;
    if (!vertical) velocity_.y = 0.0f;
    // Saved after this frame's moves, so the next velocity sample covers only what happens from
    // here on.
    prevPosition_ = c->anchoredPosition;
    // Repeated each frame because the content or view can change size without the position
    // changing.
    UpdateScrollbars();
    // Scripts and pools place the content by writing its position: listeners hear of it here.
    ReportOutsideMoves();
}

void ScrollRect::UpdateScrollbars() {
    if (updatingScrollbars_ || (!horizontalScrollbar_.get() && !verticalScrollbar_.get()) || !content.get()) return;
    updatingScrollbars_ = true;
    const Bounds v = ViewBounds();
    const Bounds c = ContentBounds(v);
    Scrollbar* bars[2] = {horizontalScrollbar_.get(), verticalScrollbar_.get()};
    for (int axis = 0; axis < 2; ++axis) {
        if (!bars[axis]) continue;
        const float contentSize = c.size()[axis];
        // The handle shows the visible share: a view of 100 over content of 400 gives 0.25.
        bars[axis]->SetSize(contentSize > 0.0f ? v.size()[axis] / contentSize : 1.0f);
        bars[axis]->SetValueWithoutNotify(NormalizedPosition(v, c, axis));
    }
    updatingScrollbars_ = false;
}

// Points content and viewport at the counterparts `remap` gives for their objects. It maps
// objects, so the RectTransform is looked up again on the result; a null result clears the
// reference.
void ScrollRect::RemapReferences(const ObjectRemap& remap) {
    auto follow = [&](Ref<RectTransform>& ref) {
        RectTransform* r = ref.get();
        if (!r || !r->gameObject()) return;
        GameObject* mapped = remap(r->gameObject());
        ref = mapped ? mapped->GetComponent<RectTransform>() : nullptr;
    };
    follow(content);
    follow(viewport);
}

}  // namespace engine::ui
