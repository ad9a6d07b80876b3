// The UI lists' gizmos: each virtual list's viewport, and the rectangle of
// every record that has an object on screen (its index order shows as the
// colour turning from cyan to blue).
#include <algorithm>

#include "engine/events/ui_raycast.h"
#include "engine/game_object.h"
#include "engine/render/gizmos.h"
#include "engine/ui/rect_transform.h"
#include "ui/list_item.h"
#include "ui/virtual_list.h"

namespace ui {

namespace {

void StrokeRect(engine::render::GizmoCanvas& canvas, const engine::ui::RectTransform& rect) {
    const engine::Rect r = engine::UIRaycast::ScreenRect(rect);
    if (r.width <= 0.0f || r.height <= 0.0f) return;
    canvas.ScreenRect({r.x, r.y}, {r.x + r.width, r.y + r.height});
}

void DrawLists(engine::render::GizmoCanvas& canvas) {
    for (engine::GameObject* root : engine::render::SceneRoots())
        for (const VirtualList* list : root->GetComponentsInChildren<VirtualList>()) {
            if (const auto* own = list->gameObject()->GetComponent<engine::ui::RectTransform>()) {
                canvas.SetColor({1.0f, 0.9f, 0.2f, 1.0f});
                StrokeRect(canvas, *own);
            }
            const auto& items = list->items();
            for (size_t i = 0; i < items.size(); ++i) {
                const auto& item = items[i];
                engine::GameObject* go = item ? item->gameObject.get() : nullptr;
                if (!go || !go->activeInHierarchy()) continue;
                const auto* rect = go->GetComponent<engine::ui::RectTransform>();
                if (!rect) continue;
                const float f = items.size() > 1 ? float(i) / float(items.size() - 1) : 0.0f;
                canvas.SetColor({0.2f, 1.0f - 0.6f * f, 1.0f, 1.0f});
                StrokeRect(canvas, *rect);
            }
        }
}

}  // namespace

void RegisterUiGizmos() { engine::render::AddGizmoSource("ui lists", DrawLists); }

}  // namespace ui
