/*
 * Finds an element's combined alpha, and whether it takes touches, by walking from its object up
 * through the parents. Both walks pass over objects without an enabled group and end after a group
 * that ignores its parents, whose own values still count.
 */
#include "engine/ui/canvas_group.h"

#include <algorithm>

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/transform.h"

namespace engine::ui {
namespace {

void ReadCanvasGroup(CanvasGroup& g, const rapidjson::Value& f, SceneReadContext&) {
    g.alpha = std::clamp(json::Float(f, "alpha", g.alpha), 0.0f, 1.0f);
    g.interactable = json::Bool(f, "interactable", g.interactable);
    g.blocksRaycasts = json::Bool(f, "blocksRaycasts", g.blocksRaycasts);
    g.ignoreParentGroups = json::Bool(f, "ignoreParentGroups", g.ignoreParentGroups);
}

const GameObject* ParentOf(const GameObject& go) {
    Transform* parent = go.transform().parent();
    return parent ? parent->gameObject() : nullptr;
}

}  // namespace

void RegisterCanvasGroup() { ComponentRegistry::Register<CanvasGroup>("CanvasGroup", ReadCanvasGroup); }

float CanvasGroup::AlphaOf(const GameObject& go) {
    float alpha = 1.0f;
    for (const GameObject* o = &go; o; o = ParentOf(*o)) {
        const CanvasGroup* g = o->GetComponent<CanvasGroup>();
        if (!g || !g->enabled()) continue;
        // Clamped again because code can write any value to the field. A group of 0.5 inside
        // another of 0.5 gives 0.25.
        alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
        if (g->ignoreParentGroups) break;
    }
    return alpha;
}

bool CanvasGroup::BlocksRaycasts(const GameObject& go) {
    for (const GameObject* o = &go; o; o = ParentOf(*o)) {
        const CanvasGroup* g = o->GetComponent<CanvasGroup>();
        if (!g || !g->enabled()) continue;
        // Tested before ignoreParentGroups, so a group with both settings still refuses the touch.
        if (!g->blocksRaycasts) return false;
        if (g->ignoreParentGroups) break;
    }
    return true;
}

}  // namespace engine::ui
