#pragma once
// The UI hit test: which element a screen point touches. Elements are the
// objects under a Canvas with an active, enabled Graphic whose raycastTarget is
// set; the topmost is the one drawn last (highest canvas sortingOrder, then the
// later sibling, children over parents). Placement comes from RectTransform
// layout only. A transparency group with blocksRaycasts off takes its part of
// the tree out of the test; a clipping mask (RectMask2D) limits its children
// to its rectangle.
#include <glm/glm.hpp>

#include "engine/settings.h"

namespace engine {

class GameObject;

namespace ui {
class RectTransform;
}

class UIRaycast final {
public:
    // The topmost element under the screen point, or null.
    static GameObject* Hit(const glm::vec2& screenPoint);
    // The same among the elements of one canvas's tree only (its ray caster).
    static GameObject* HitUnder(const GameObject& canvas, const glm::vec2& screenPoint);
    // The element's rectangle in screen pixels (lower-left origin).
    static Rect ScreenRect(const ui::RectTransform& rect);
};

}  // namespace engine
