/*
 * Gives a button its pressed look by moving its children and recolouring its label. Awake
 * subscribes to the object's pointer relay, and Record takes the children's rest positions once,
 * from Start or from the first press, whichever comes first. Later moves are computed from those
 * rest positions, so shifts never add up. The isPressDown flag links the handlers: leaving and
 * re-entering change the look only during a press.
 */
#include "ui/button_sprite_swap.h"

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/event_trigger_listener.h"

namespace {

void ReadSwap(ButtonSpriteSwap& s, const rapidjson::Value& f, engine::SceneReadContext&) {
    s.pressYOffset = engine::json::Float(f, "pressYOffset", s.pressYOffset);
    s.pressColor = engine::json::Vec4(f, "pressColor", s.pressColor);
}

// For UI children x and y come from the layout position and z from the local one; PlaceAt must
// write to the same place that this reads.
glm::vec3 RestOf(const engine::Transform& t) {
    if (const auto* r = t.GetComponent<engine::ui::RectTransform>())
        return {r->anchoredPosition.x, r->anchoredPosition.y, t.localPosition().z};
    return t.localPosition();
}

void PlaceAt(engine::Transform& t, const glm::vec3& p) {
    if (auto* r = t.GetComponent<engine::ui::RectTransform>()) r->anchoredPosition = {p.x, p.y};
    else t.SetLocalPosition(p);
}

}  // namespace

namespace ui {
void RegisterButtonSpriteSwap() { engine::ComponentRegistry::Register<ButtonSpriteSwap>("ButtonSpriteSwap", ReadSwap); }
}  // namespace ui

void ButtonSpriteSwap::Awake() {
    EventTriggerListener* relay = EventTriggerListener::Get(*gameObject());
    // The callbacks hold a Ref instead of a bare pointer, so an event arriving after this
    // component is gone finds null and does nothing.
    engine::Ref<ButtonSpriteSwap> self(this);
    relay->onDown.Add([self](engine::GameObject*) { if (auto* s = self.get()) s->OnDown(); });
    relay->onUp.Add([self](engine::GameObject*) { if (auto* s = self.get()) s->OnUp(); });
    relay->onEnter.Add([self](engine::GameObject*) { if (auto* s = self.get()) s->OnEnter(); });
    relay->onExit.Add([self](engine::GameObject*) { if (auto* s = self.get()) s->OnExit(); });
}

void ButtonSpriteSwap::Start() { Record(); }

// trans and norPos are filled together and share their index; recorded_ keeps a second call from
// appending the children again at shifted positions.
void ButtonSpriteSwap::Record() {
    if (recorded_) return;
    recorded_ = true;
    engine::Transform& t = *transform();
    for (int32_t i = 0; i < t.childCount(); ++i) {
        engine::Transform* child = t.GetChild(i);
        trans.push_back(child);
        norPos.push_back(RestOf(*child));
    }
    // The first child, in sibling order, whose subtree yields a label ends the search.
    for (int32_t i = 0; i < t.childCount() && !text.get(); ++i)
        text = t.GetChild(i)->gameObject()->GetComponentInChildren<engine::ui::TextLabel>(true);
    button = GetComponent<engine::ui::Button>();
}

void ButtonSpriteSwap::OnEnable() {
    isPressDown = false;
    // Before Record has run there are no rest positions to return to.
    if (recorded_) MoveChildren(0.0f);
}

bool ButtonSpriteSwap::Interactable() const {
    const engine::ui::Button* b = button.get();
    return b && b->interactable;
}

void ButtonSpriteSwap::MoveChildren(float yOffset) {
    for (size_t i = 0; i < trans.size(); ++i)
        if (engine::Transform* child = trans[i].get()) PlaceAt(*child, norPos[i] + glm::vec3(0.0f, yOffset, 0.0f));
}

void ButtonSpriteSwap::ShowPressed() {
    MoveChildren(pressYOffset);
    if (auto* label = text.get()) label->color = pressColor;
}

void ButtonSpriteSwap::ShowNormal() {
    MoveChildren(0.0f);
    if (auto* label = text.get()) label->color = normalColor;
}

void ButtonSpriteSwap::OnDown() {
    Record();
    if (!Interactable()) return;
    isPressDown = true;
    if (auto* label = text.get()) {
        // The colour is taken at the press, before ShowPressed overwrites it, so a label
        // recoloured since Start gets its latest colour back.
        normalColor = label->color;
        ShowPressed();
    }
}

void ButtonSpriteSwap::OnUp() {
    isPressDown = false;
    if (Interactable() && text.get()) ShowNormal();
}

void ButtonSpriteSwap::OnExit() {
    if (isPressDown && Interactable() && text.get()) ShowNormal();
}

void ButtonSpriteSwap::OnEnter() {
    if (isPressDown && Interactable() && text.get()) ShowPressed();
}
