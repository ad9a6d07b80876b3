#pragma once
// The debug overlays, drawn over the UI: windows a host hands in (the
// frame-rate window of the game floor) and the debug panel's option page
// (engine::DebugPanel) while it holds entries.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/settings.h"
#include "engine/ui/text_anchor.h"

namespace engine::render {

struct FrameResources;

struct OverlayWindow {
    Rect rect;  // GUI pixels: from the top-left corner of the screen, y downward
    glm::vec4 tint{1.0f};
    std::string label;
    glm::vec4 textColor{1.0f};
    ui::TextAnchor alignment = ui::TextAnchor::MiddleCenter;
    float fontSize = 16.0f;  // pixels
};
using OverlaySource = std::function<std::vector<OverlayWindow>()>;

// The host's windows; one source, set by its registration (process-wide, like
// the other hooks a higher floor installs). Empty: none.
void SetOverlaySource(OverlaySource source);

void DrawDebugOverlays(FrameResources& resources, int width, int height);

}  // namespace engine::render
