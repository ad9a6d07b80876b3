#pragma once
// A line through a list of points (world space by default), with a width
// varying from start to end. Headless: the points and widths are kept.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/fx/renderer.h"

namespace engine {

class LineRenderer final : public Renderer {
public:
    LineRenderer() = default;
    LineRenderer(const LineRenderer& other) = default;

    int32_t positionCount() const { return static_cast<int32_t>(positions_.size()); }
    // New points are at the origin; extra ones are dropped.
    void SetPositionCount(int32_t count);
    // Out of range: one error line, nothing changes (reads give the origin).
    void SetPosition(int32_t index, const glm::vec3& position);
    glm::vec3 GetPosition(int32_t index) const;
    void SetPositions(const std::vector<glm::vec3>& positions) { positions_ = positions; }
    const std::vector<glm::vec3>& positions() const { return positions_; }

    float startWidth = 1.0f;
    float endWidth = 1.0f;
    float widthMultiplier = 1.0f;
    glm::vec4 startColor{1.0f};  // RGBA, 0..1, blended along the line
    glm::vec4 endColor{1.0f};
    bool useWorldSpace = true;
    bool loop = false;
    // The drawn width at fraction `t` (0 start, 1 end) of the line.
    float WidthAt(float t) const;
    glm::vec4 ColorAt(float t) const;

private:
    std::vector<glm::vec3> positions_;
};

}  // namespace engine
