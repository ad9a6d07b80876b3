// GHelper's UI hit test: scripts ask whether a touch at a screen point lands
// on the interface before they treat it as a touch of the battle field.
#include "core/ghelper_ui.h"

#include "engine/events/ui_raycast.h"
#include "engine/game_object.h"

bool GHelperUI::RayCastUI(float x, float y) {
    // The engine's event system is one per process: only the canvas is looked up.
    const engine::GameObject* canvas = engine::GameObject::Find("UI/Canvas");
    if (!canvas) return false;
    const engine::GameObject* top = engine::UIRaycast::HitUnder(*canvas, glm::vec2(x, y));
    // Item templates of lists lie under the interface unseen: touches pass them.
    return top && top->name().find("Template") == std::string::npos;
}
