#pragma once
// A transparency group: one alpha for an element and everything beneath it,
// and whether that part of the tree takes touches. The UI hit test skips an
// element when a group on it or an ancestor has blocksRaycasts off (up to a
// group that ignores its parents).
#include "engine/component.h"

namespace engine::ui {

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The product of the alphas from this element up (to a group that ignores its parents).
    static float AlphaOf(const GameObject& go);
    // Whether the groups on the element and its ancestors let it take touches.
    static bool BlocksRaycasts(const GameObject& go);
};

}  // namespace engine::ui
