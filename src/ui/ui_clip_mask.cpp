/*
 * Measures this component's rectangle on screen every frame and hands its bounds to the shaders;
 * without a RectTransform the globals keep their earlier values.
 */
#include "ui/ui_clip_mask.h"

#include "engine/component_registry.h"
#include "engine/events/ui_raycast.h"
#include "engine/render/shader_globals.h"
#include "engine/time.h"
#include "engine/ui/rect_transform.h"

namespace ui {
void RegisterUiClipMask() { engine::ComponentRegistry::Register<UIClipMask>("UIClipMask"); }
}  // namespace ui

void UIClipMask::Update() {
    const auto* rect = GetComponent<engine::ui::RectTransform>();
    if (!rect) return;
    const engine::Rect r = engine::UIRaycast::ScreenRect(*rect);
    corners_ = {glm::vec3(r.x, r.y, 0.0f), glm::vec3(r.x, r.y + r.height, 0.0f),
                glm::vec3(r.x + r.width, r.y + r.height, 0.0f), glm::vec3(r.x + r.width, r.y, 0.0f)};
    // Corners 0 and 2 are opposite: x 10, y 20, size 100 by 50 gives 10, 20, 110, 70. With several
    // masks the last to update wins.
    engine::Shader::SetGlobalFloat("_CornerMinX", corners_[0].x);
    engine::Shader::SetGlobalFloat("_CornerMinY", corners_[0].y);
    engine::Shader::SetGlobalFloat("_CornerMaxX", corners_[2].x);
    engine::Shader::SetGlobalFloat("_CornerMaxY", corners_[2].y);
    engine::Shader::SetGlobalFloat("_UnscaleTime", engine::Time::unscaledTime());
}
