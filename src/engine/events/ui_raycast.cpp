/*
 * Finds the topmost interface element at a screen point. Hit tries the root canvases from last to
 * first and HitUnder a single tree; both let Walk go through the objects and keep the latest
 * match. Walk measures candidates with ScreenRect, which sums layout offsets up to the canvas and
 * then applies the canvas scale.
 */
#include "engine/events/ui_raycast.h"

#include <algorithm>
#include <vector>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// The element's pivot in canvas units from the canvas's lower-left corner.
glm::vec2 PivotInCanvas(const ui::RectTransform& r) {
    // The recursion ends at an object with a Canvas, whose lower-left corner is the origin: an 800
    // by 600 canvas with pivot (0.5, 0.5) gives (400, 300).
    GameObject* go = r.gameObject();
    if (go->GetComponent<ui::Canvas>()) return r.pivot * r.size();
    Transform* parent = go->transform().parent();
    const ui::RectTransform* parentRect = parent ? parent->GetComponent<ui::RectTransform>() : nullptr;
    const glm::vec2 parentPivot = parentRect ? PivotInCanvas(*parentRect) : glm::vec2(0.0f);
    const Rect inParent = r.RectInParent();
    return parentPivot + glm::vec2(inParent.x, inParent.y) + r.pivot * r.size();
}

float ScaleOf(const ui::RectTransform& r) {
    const ui::Canvas* canvas = r.gameObject()->GetComponentInParent<ui::Canvas>();
    return canvas ? canvas->scaleFactor() : 1.0f;
}

bool IsTarget(const GameObject& go) {
    for (auto* g : go.GetComponents<ui::Graphic>())
        if (g->raycastTarget && g->isActiveAndEnabled()) return ui::CanvasGroup::BlocksRaycasts(go);
    return false;
}

// Edges count as inside, so two adjoining elements both match on their shared edge and the one
// walked later wins.
bool Contains(const Rect& r, const glm::vec2& p) {
    return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.width && p.y <= r.y + r.height;
}

// Depth-first in draw order; the last match is the topmost.
void Walk(GameObject* go, const glm::vec2& point, GameObject*& top) {
    if (!go || go->IsDestroyed() || !go->activeInHierarchy()) return;
    if (auto* r = go->GetComponent<ui::RectTransform>(); r && IsTarget(*go) && Contains(UIRaycast::ScreenRect(*r), point))
        top = go;
    // A clipping mask hides its children outside its rectangle, for touches too.
    if (auto* mask = go->GetComponent<ui::RectMask2D>(); mask && !mask->Contains(point)) return;
    Transform& t = go->transform();
    // A miss on the parent does not stop the walk, so a child reaching outside its parent's
    // rectangle can still be hit.
    for (int32_t i = 0; i < t.childCount(); ++i) Walk(t.GetChild(i)->gameObject(), point, top);
}

}  // namespace

Rect UIRaycast::ScreenRect(const ui::RectTransform& r) {
    const float scale = ScaleOf(r);
    const Rect local = r.rect();
    // With the pivot at (400, 300), a local corner of (-50, -25) and a scale of 2, the result is
    // (700, 550).
    const glm::vec2 lower = (PivotInCanvas(r) + glm::vec2(local.x, local.y)) * scale;
    return Rect{lower.x, lower.y, local.width * scale, local.height * scale};
}

GameObject* UIRaycast::HitUnder(const GameObject& canvas, const glm::vec2& screenPoint) {
    GameObject* top = nullptr;
    Walk(const_cast<GameObject*>(&canvas), screenPoint, top);
    return top;
}

GameObject* UIRaycast::Hit(const glm::vec2& screenPoint) {
    const auto canvases = ui::Canvas::ActiveRootCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        GameObject* top = nullptr;
        Walk((*it)->gameObject(), screenPoint, top);
        if (top) return top;
    }
    return nullptr;
}

}  // namespace engine
