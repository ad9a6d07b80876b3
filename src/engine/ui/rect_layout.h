#pragma once
// Where one layout rectangle sits in another's space.
#include <glm/glm.hpp>

namespace engine::ui {

class RectTransform;

// The pivot of `rect` in the pivot-relative space of `ancestor` (its rect()
// coordinates). An element outside the ancestor's tree is placed through both
// rectangles' screen positions.
glm::vec2 PivotInAncestor(const RectTransform& rect, const RectTransform& ancestor);

}  // namespace engine::ui
