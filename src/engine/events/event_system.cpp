/*
 * Turns the touches of a frame into calls on pointer handlers. Process finds the Pointer of each
 * finger and passes it to Press, Move or Release, which hit test with HitAt, choose the receiver
 * with HandlerObject and call it through Execute. Press stores the pressed and dragged objects in
 * the pointer's data, Move and Release work from them, and Release clears them. Hover separately
 * tracks the object under the finger. Moves and lifts count only while the finger is marked as
 * pressed.
 */
#include "engine/events/event_system.h"

#include <map>

#include "engine/events/event_handlers.h"
#include "engine/events/ui_raycast.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/services.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace engine {
namespace {

// The entry outlives the lift of its finger, because the click time and count are needed at the
// next press.
struct Pointer {
    PointerEventData data;
    bool pressed = false;
    Ref<GameObject> hovered;  // the object under the pointer, for enter and exit
};
// The fingers of the run. The settings scripts reach as fields stay static
// members and are back to their start values when the run ends.
struct PointerState {
    // A map keeps its entries in place when others are added, so a reference to one finger stays
    // valid.
    std::map<int32_t, Pointer> pointers;
    PointerState() = default;
    PointerState(const PointerState&) = delete;
    PointerState& operator=(const PointerState&) = delete;
    ~PointerState() {
        // These repeat the initial values in event_system.h; both places must change together.
        EventSystem::dragThreshold = 10.0f;
        EventSystem::enabled = true;
        EventSystem::raycastMask = ~(1 << 2);
    }
};
std::map<int32_t, Pointer>& Pointers() { return Services::Current().Get<PointerState>().pointers; }
}  // namespace

// Without this early call, a run that keeps events disabled would never create the state, as
// Process returns first, and its end would not restore the settings.
void EventSystem::Prepare() { Pointers(); }

namespace {

// The first object from `start` up whose components implement H.
template <class H>
GameObject* HandlerObject(GameObject* start) {
    // Starts with the hit object itself; a null start gives null. Disabled handlers are passed
    // over, so the event can reach a parent instead.
    for (GameObject* go = start; go; go = go->transform().parent() ? go->transform().parent()->gameObject() : nullptr)
        for (auto& c : go->components())
            if (!c->IsDestroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return go;
    return nullptr;
}

// Runs `call` on every enabled handler component of `go`; a throwing handler is
// logged and the others still run.
template <class H, class Call>
void Execute(GameObject* go, Call call) {
    if (!go || go->IsDestroyed()) return;
    const auto components = go->components();  // handlers may add or remove components
    for (auto& c : components) {
        auto* h = dynamic_cast<H*>(c.get());
        // Tested at each component's turn, since a handler called just before may have disabled or
        // destroyed this one.
        if (!h || c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
        try {
            call(*h);
        } catch (const std::exception& e) {
            Log::Error(std::string("[EventSystem] A pointer handler failed: ") + e.what());
        }
    }
}

GameObject* Raycast3D(const glm::vec2& point, PointerEventData* data) {
    Camera* camera = Camera::main();
    if (!camera) return nullptr;
    const Camera::Ray ray = camera->ScreenPointToRay(point);
    RaycastHit hit;
    if (!Physics::Raycast(ray.origin, ray.direction, &hit, camera->farClipPlane - camera->nearClipPlane,
                          EventSystem::raycastMask))
        return nullptr;
    Collider* collider = hit.collider.get();
    if (!collider) return nullptr;
    // Only Press passes data, so worldPosition and distance keep describing the press while the
    // finger moves. A UI hit leaves them at their defaults.
    if (data) {
        data->worldPosition = hit.point;
        data->distance = hit.distance;
    }
    return collider->gameObject();
}

GameObject* HitAt(const glm::vec2& point, PointerEventData* data) {
    if (GameObject* ui = UIRaycast::Hit(point)) return ui;
    return Raycast3D(point, data);
}

// Exit to the handlers the pointer left, enter to those it came over.
void Hover(Pointer& p, GameObject* now) {
    GameObject* before = p.hovered.get();
    if (before == now) return;
    p.hovered = Ref<GameObject>(now);
    GameObject* left = HandlerObject<IPointerExitHandler>(before);
    // Handler objects are compared, not the hits. Moving from a button's label to its icon changes
    // the hit, but both lead up to the same button, so it gets neither exit nor enter.
    if (left && left != HandlerObject<IPointerExitHandler>(now))
        Execute<IPointerExitHandler>(left, [&](auto& h) { h.OnPointerExit(p.data); });
    GameObject* came = HandlerObject<IPointerEnterHandler>(now);
    if (came && came != HandlerObject<IPointerEnterHandler>(before))
        Execute<IPointerEnterHandler>(came, [&](auto& h) { h.OnPointerEnter(p.data); });
}

void Press(Pointer& p, const Touch& t) {
    PointerEventData& d = p.data;
    PointerEventData fresh;
    fresh.pointerId = t.fingerId;
    fresh.position = fresh.pressPosition = t.position;
    fresh.clickTime = d.clickTime;  // clicks count across presses
    fresh.clickCount = d.clickCount;
    // Everything but the click history starts anew, so no drag state of an earlier press survives.
    d = fresh;
    GameObject* hit = HitAt(t.position, &d);
    d.pointerEnter = Ref<GameObject>(hit);
    GameObject* press = HandlerObject<IPointerDownHandler>(hit);
    // An object that handles only clicks must still be recorded as pressed, or Release would find
    // no press to click on.
    if (!press) press = HandlerObject<IPointerClickHandler>(hit);
    d.pointerPress = Ref<GameObject>(press);
    d.pointerDrag = Ref<GameObject>(HandlerObject<IDragHandler>(hit));
    p.pressed = true;
    // Enter is sent before down. The down handler is looked up again afterwards, as an enter
    // handler may have changed what is enabled.
    Hover(p, hit);
    Execute<IPointerDownHandler>(HandlerObject<IPointerDownHandler>(hit), [&](auto& h) { h.OnPointerDown(d); });
}

void Move(Pointer& p, const Touch& t) {
    PointerEventData& d = p.data;
    // Taken before the position is overwritten, so delta covers just this move.
    d.delta = t.position - d.position;
    d.position = t.position;
    Hover(p, HitAt(t.position, nullptr));
    GameObject* drag = d.pointerDrag.get();
    if (!drag) return;
    // Measured from the press point, not the last position, so slow moves add up. With a threshold
    // of 10, a press at (100, 100) becomes a drag at (106, 108), exactly 10 away. That same move
    // also sends the first OnDrag, and dragging then lasts until the release.
    if (!d.dragging && glm::length(d.position - d.pressPosition) >= EventSystem::dragThreshold) {
        d.dragging = true;
        Execute<IBeginDragHandler>(HandlerObject<IBeginDragHandler>(drag), [&](auto& h) { h.OnBeginDrag(d); });
    }
    if (d.dragging) Execute<IDragHandler>(drag, [&](auto& h) { h.OnDrag(d); });
}

void Release(Pointer& p, const Touch& t, bool canceled) {
    PointerEventData& d = p.data;
    d.delta = t.position - d.position;
    d.position = t.position;
    p.pressed = false;
    GameObject* press = d.pointerPress.get();
    Execute<IPointerUpHandler>(HandlerObject<IPointerUpHandler>(press), [&](auto& h) { h.OnPointerUp(d); });
    // Hit tested after OnPointerUp, so whatever that handler hid or moved already counts.
    GameObject* clickTarget = HandlerObject<IPointerClickHandler>(HitAt(t.position, nullptr));
    // A click needs the same click handler at press and lift, not the same hit object: pressing a
    // button's label and lifting over its icon still clicks.
    if (!canceled && press && clickTarget == HandlerObject<IPointerClickHandler>(press)) {
        // Clicks at 5.0, 5.2 and 5.6 s count 1, 2 and 1: the second comes within 0.3 s of the one
        // before, the third does not. Unscaled time keeps this independent of timeScale.
        d.clickCount = Time::unscaledTime() - d.clickTime < 0.3f ? d.clickCount + 1 : 1;
        d.clickTime = Time::unscaledTime();
        Execute<IPointerClickHandler>(clickTarget, [&](auto& h) { h.OnPointerClick(d); });
    }
    if (d.dragging) {
        // Cleared before the call, so OnEndDrag already sees dragging as false.
        d.dragging = false;
        Execute<IEndDragHandler>(HandlerObject<IEndDragHandler>(d.pointerDrag.get()), [&](auto& h) { h.OnEndDrag(d); });
    }
    d.pointerPress = {};
    d.pointerDrag = {};
    // Comes last: the exit handler gets the lift position, with the press and drag targets already
    // empty.
    Hover(p, nullptr);
}

}  // namespace

GameObject* EventSystem::RaycastAt(const glm::vec2& screenPoint) { return HitAt(screenPoint, nullptr); }

void EventSystem::Process() {
    if (!enabled) return;
    auto& pointers = Pointers();
    for (int32_t i = 0; i < Input::touchCount(); ++i) {
        const Touch t = Input::GetTouch(i);
        // A finger seen for the first time gets an entry that is not pressed, so a move or end
        // without a Began before it does nothing.
        Pointer& p = pointers[t.fingerId];
        switch (t.phase) {
            case TouchPhase::Began:
                if (p.pressed) Release(p, t, true);  // a lost end: the old press is over
                Press(p, t);
                break;
            case TouchPhase::Moved:
                if (p.pressed) Move(p, t);
                break;
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (p.pressed) Release(p, t, t.phase == TouchPhase::Canceled);
                break;
        }
    }
}

}  // namespace engine
