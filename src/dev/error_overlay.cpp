/*
 * Puts one error text on a canvas in the running game and takes it off again. No pointer to that
 * canvas is kept: Label looks it up by object name on each call, so Show, Hide and shown work from
 * what the scene holds at that moment. Show rewrites the label it finds and builds the canvas only
 * when there is none.
 */
#include "dev/error_overlay.h"

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace dev {

namespace {

constexpr const char* kOverlayName = "SalvoDevErrors";

engine::ui::Text* Label() {
    engine::GameObject* overlay = engine::GameObject::Find(kOverlayName);
    // An overlay already destroyed counts as none, so Show builds a new one instead of writing to
    // a label that is going away.
    if (!overlay || overlay->IsDestroyed()) return nullptr;
    auto labels = overlay->GetComponentsInChildren<engine::ui::Text>(true);
    return labels.empty() ? nullptr : labels.front();
}

}  // namespace

ErrorOverlay::~ErrorOverlay() = default;

void ErrorOverlay::Show(const std::string& text) {
    if (engine::ui::Text* label = Label()) {
        label->text = text;
        return;
    }
    auto overlay = engine::GameObject::Create(kOverlayName);
    overlay->AddComponent<engine::ui::RectTransform>();
    auto* canvas = overlay->AddComponent<engine::ui::Canvas>();
    canvas->sortingOrder = 32767;  // above the game's own canvases
    auto textObject = engine::GameObject::Create("Text", &overlay->transform());
    auto* rect = textObject->AddComponent<engine::ui::RectTransform>();
    // Anchors on opposite corners stretch the rect with its parent, and sizeDelta is added to that
    // size: 1920 units wide becomes 1880.
    rect->anchorMin = {0.0f, 0.0f};
    rect->anchorMax = {1.0f, 1.0f};
    rect->sizeDelta = {-40.0f, -40.0f};  // a margin of 20 units on every side
    auto* label = textObject->AddComponent<engine::ui::Text>();
    label->text = text;
    label->fontSize = 28.0f;
    label->color = {1.0f, 0.35f, 0.3f, 1.0f};
    label->raycastTarget = false;  // the game under it still takes touches
    engine::DontDestroyOnLoad(overlay.get());
}

void ErrorOverlay::Hide() {
    if (engine::GameObject* overlay = engine::GameObject::Find(kOverlayName)) engine::Destroy(overlay);
}

std::string ErrorOverlay::shown() const {
    engine::ui::Text* label = Label();
    return label ? label->text : std::string();
}

}  // namespace dev
