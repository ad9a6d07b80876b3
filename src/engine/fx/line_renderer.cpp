/*
 * Holds a line's points, widths and colours as plain data and fills them from scene JSON. The
 * registered reader changes a LineRenderer in place, while index checks keep SetPosition and
 * GetPosition inside the point list. WidthAt and ColorAt blend the start and end values on request
 * and store nothing.
 */
#include "engine/fx/line_renderer.h"

#include <algorithm>
#include <string>

#include "engine/component_registry.h"
#include "engine/json_check.h"
#include "engine/json_fields.h"
#include "engine/log.h"

#include <rapidjson/document.h>

namespace engine {

// A negative count becomes 0 before the cast to size_t, which would otherwise turn it into a huge
// size.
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

// Widths 1 to 3 with a multiplier of 2 give (1 + 2 * 0.25) * 2 = 3 at t = 0.25.
float LineRenderer::WidthAt(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    return (startWidth + (endWidth - startWidth) * t) * widthMultiplier;
}

// Without the clamp, mix would extrapolate beyond the two colours.
glm::vec4 LineRenderer::ColorAt(float t) const { return glm::mix(startColor, endColor, std::clamp(t, 0.0f, 1.0f)); }

void RegisterLineRenderer() {
    ComponentRegistry::Register<LineRenderer>("LineRenderer", [](LineRenderer& l, const rapidjson::Value& f,
                                                                 SceneReadContext&) {
        l.startWidth = json::Float(f, "startWidth", l.startWidth);
        l.endWidth = json::Float(f, "endWidth", l.endWidth);
        l.widthMultiplier = json::Float(f, "widthMultiplier", l.widthMultiplier);
        l.startColor = json::Vec4(f, "startColor", l.startColor);
        l.endColor = json::Vec4(f, "endColor", l.endColor);
        l.useWorldSpace = json::Bool(f, "useWorldSpace", l.useWorldSpace);
        l.loop = json::Bool(f, "loop", l.loop);
        l.SetSortingLayerName(json::String(f, "sortingLayerName", l.sortingLayerName()));
        l.SetSortingOrder(json::Int(f, "sortingOrder", l.sortingOrder()));
        json::FieldAudit::Note(f, "positions", json::FieldKind::Array);
        // A missing or non-array field leaves the points alone, while an empty array clears them.
        if (auto it = f.FindMember("positions"); it != f.MemberEnd() && it->value.IsArray()) {
            std::vector<glm::vec3> points;
            for (const auto& p : it->value.GetArray()) {
                // Malformed points are skipped, so later ones move up an index; a coordinate that
                // is not a number becomes 0 instead.
                if (!p.IsArray() || p.Size() != 3 || points.size() >= 4096) continue;
                points.emplace_back(p[0].IsNumber() ? p[0].GetFloat() : 0.0f, p[1].IsNumber() ? p[1].GetFloat() : 0.0f,
                                    p[2].IsNumber() ? p[2].GetFloat() : 0.0f);
            }
            l.SetPositions(points);
        }
    });
}

}  // namespace engine
