/*
 * Works out a canvas's scale and size from the screen, and gathers the topmost canvases in drawing
 * order. Nothing is stored: a screen of 1920x1080 at factor 2 gives a size of 960x540 on the next
 * call.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/canvas_scaler.h"
#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/json_fields.h"
#include "engine/scene.h"
#include "engine/settings.h"

namespace engine::ui {
namespace {

void ReadCanvas(Canvas& c, const rapidjson::Value& f, SceneReadContext&) {
    c.renderMode = Canvas::RenderMode(json::Int(f, "renderMode", int32_t(c.renderMode)));
    c.sortingOrder = json::Int(f, "sortingOrder", c.sortingOrder);
}

}  // namespace

void RegisterCanvas() { ComponentRegistry::Register<Canvas>("Canvas", ReadCanvas); }

float Canvas::scaleFactor() const {
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    const float factor = scaler && scaler->enabled() ? scaler->CurrentScaleFactor() : 1.0f;
    // size() divides by this value, so zero, a negative number or NaN becomes 1.
    return factor > 0.0f ? factor : 1.0f;
}

glm::vec2 Canvas::size() const {
    return glm::vec2(float(Screen::width()), float(Screen::height())) / scaleFactor();
}

std::vector<Canvas*> Canvas::ActiveRootCanvases() {
    std::vector<Canvas*> out;
    auto collect = [&](Scene* scene) {
        if (!scene) return;
        for (GameObject* root : scene->GetRootGameObjects())
            for (Canvas* c : root->GetComponentsInChildren<Canvas>()) {
                // The search for a holder starts at the parent, so that a canvas cannot be taken
                // for its own holder.
                Transform* parent = c->transform()->parent();
                if (c->isActiveAndEnabled() && !(parent && parent->gameObject()->GetComponentInParent<Canvas>()))
                    out.push_back(c);
            }
    };
    for (int32_t i = 0; i < SceneManager::sceneCount(); ++i) collect(SceneManager::GetSceneAt(i));
    collect(SceneManager::PersistentScene());
    // The sort must be stable: canvases of equal sortingOrder keep the order of collection, with
    // the persistent scene's last.
    std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

}  // namespace engine::ui
