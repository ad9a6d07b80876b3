/*
 * Evaluates a curve as a weighted sum of its points, the point count choosing the degree.
 */
#include "map/map_data_bezier.h"

std::tuple<glm::vec3, bool> MapDataBezier::BezierOrder(std::span<const glm::vec3> p, float t) {
    const float u = 1.0f - t;
    switch (p.size()) {
        // The weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
        case 4: return {u * u * u * p[0] + 3.0f * t * u * u * p[1] + 3.0f * t * t * u * p[2] + t * t * t * p[3], true};
        case 3: return {u * u * p[0] + 2.0f * t * u * p[1] + t * t * p[2], true};
        case 2: return {u * p[0] + t * p[1], true};
        default: return {glm::vec3(0.0f), false};
    }
}
