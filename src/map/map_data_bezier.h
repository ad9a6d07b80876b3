#pragma once
// Bezier curves of a path segment: linear, quadratic or cubic by the number of
// points (start, control points, end).
#include <span>
#include <tuple>

#include <glm/glm.hpp>

class MapDataBezier final {
public:
    // The curve of 2, 3 or 4 points at t (not clamped) and true; the zero
    // vector and false for any other count.
    static std::tuple<glm::vec3, bool> BezierOrder(std::span<const glm::vec3> points, float t);
};
