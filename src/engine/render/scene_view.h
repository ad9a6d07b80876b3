#pragma once
// One camera's projection onto a rectangle of pixels (the camera's rect of its
// target), with pixel rows counted from the top as SDL counts them.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {
class Camera;
}

namespace engine::render {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;  // from the top-left corner
};

class SceneView {
public:
    // The camera's rect of a target of width x height pixels.
    SceneView(const Camera& camera, int targetWidth, int targetHeight);

    const PixelRect& viewport() const { return viewport_; }
    // Camera space: x right, y up, z the distance in front.
    glm::vec3 ToCamera(const glm::vec3& world) const;
    // A camera-space point as target pixels (top-left origin); z passes through.
    glm::vec3 ToPixels(const glm::vec3& cameraPoint) const;
    glm::vec3 Project(const glm::vec3& world) const { return ToPixels(ToCamera(world)); }
    // Between the near and far planes.
    bool InDepthRange(float z) const { return z >= near_ && z <= far_; }
    // How many pixels one world unit spans at distance z.
    float PixelsPerUnit(float z) const;

private:
    PixelRect viewport_;
    glm::vec3 position_{0.0f};
    glm::quat inverseRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool orthographic_ = false;
    glm::vec2 halfExtent_{1.0f};  // of the view at distance 1 (perspective) or in world units
    float near_ = 0.3f, far_ = 1000.0f;
};

}  // namespace engine::render
