#include "engine/fx/line_renderer.h"

#include <algorithm>
#include <string>

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/log.h"

namespace engine {

void LineRenderer::SetPositionCount(int32_t count) { positions_.resize(size_t(std::max(count, 0)), glm::vec3(0.0f)); }

void LineRenderer::SetPosition(int32_t index, const glm::vec3& position) {
    if (index < 0 || index >= positionCount()) {
        Log::Error("[LineRenderer] SetPosition: index " + std::to_string(index) + " is out of range (" +
                   std::to_string(positionCount()) + " points)");
        return;
    }
    positions_[size_t(index)] = position;
}

glm::vec3 LineRenderer::GetPosition(int32_t index) const {
    return index >= 0 && index < positionCount() ? positions_[size_t(index)] : glm::vec3(0.0f);
}

float LineRenderer::WidthAt(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    return (startWidth + (endWidth - startWidth) * t) * widthMultiplier;
}

}  // namespace engine
