#pragma once
// Finding the parts of a boot-phase panel by relative path.
#include <string_view>

#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/text.h"

namespace boot_ui {

inline engine::GameObject* Child(const engine::GameObject* panel, std::string_view path) {
    if (!panel) return nullptr;
    engine::Transform* t = panel->transform().Find(path);
    return t ? t->gameObject() : nullptr;
}

// The plain label first, then the rich one.
inline engine::ui::TextLabel* Label(const engine::GameObject* go) {
    if (!go) return nullptr;
    if (auto* text = go->GetComponent<engine::ui::Text>()) return text;
    return go->GetComponent<engine::ui::TextMeshProUGUI>();
}

inline void SetActive(engine::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

}  // namespace boot_ui
