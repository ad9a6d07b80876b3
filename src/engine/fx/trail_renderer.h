#pragma once
// A trail behind a moving object: at the end of each frame it lays a point
// where the object is once it has moved `minVertexDistance` from the last one,
// and forgets points older than `time` seconds (scaled game time). Drawn as a
// ribbon from the object (start width and colour) to the oldest point (end).
// Activation starts a fresh trail, so a pooled object does not streak from
// where it was last.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/fx/renderer.h"

namespace engine {

class TrailRenderer final : public Renderer {
public:
    struct Point {
        glm::vec3 position{0.0f};
        float time = 0.0f;  // game time it was laid
    };

    TrailRenderer() = default;
    TrailRenderer(const TrailRenderer& other) = default;

    float time = 0.5f;
    float startWidth = 1.0f;
    float endWidth = 0.0f;
    float widthMultiplier = 1.0f;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float minVertexDistance = 0.1f;
    bool emitting = true;

    // Oldest first.
    const std::vector<Point>& points() const { return points_; }
    int32_t positionCount() const { return static_cast<int32_t>(points_.size()); }
    void Clear() { points_.clear(); }

    void OnEnable() override { points_.clear(); }
    void LateUpdate() override;

private:
    std::vector<Point> points_;
};

}  // namespace engine
