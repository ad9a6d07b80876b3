/*
 * Maps world points to target pixels for one camera. The constructor copies what it needs from the
 * camera, so later camera changes need a new view. A point goes through ToCamera, which undoes
 * position and rotation, then ToPixels, which scales by the half extent and turns y over.
 */
#include "engine/render/scene_view.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/transform.h"

namespace engine::render {

namespace {
// NaN would pass straight through clamp, so non-finite values become 0 before the rounding to int.
float Unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

SceneView::SceneView(const Camera& camera, int targetWidth, int targetHeight) {
    // The rect is clipped to the target, as a viewport is.
    const float x0 = Unit(camera.rect.x), y0 = Unit(camera.rect.y);
    const float x1 = Unit(camera.rect.x + camera.rect.z), y1 = Unit(camera.rect.y + camera.rect.w);
    // Edges are rounded, not sizes, so neighbouring rects share an edge: halves of 101 pixels
    // become 0..51 and 51..101.
    const int left = int(std::lround(x0 * float(targetWidth))), right = int(std::lround(x1 * float(targetWidth)));
    const int bottom = int(std::lround(y0 * float(targetHeight))), top = int(std::lround(y1 * float(targetHeight)));
    viewport_ = {left, targetHeight - top, std::max(right - left, 0), std::max(top - bottom, 0)};

    if (const Transform* t = camera.transform()) {
        position_ = t->position();
        inverseRotation_ = glm::inverse(t->rotation());
    }
    orthographic_ = camera.orthographic;
    const float aspect = viewport_.h > 0 ? float(viewport_.w) / float(viewport_.h) : 1.0f;
    const float half = orthographic_ ? camera.orthographicSize : std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    halfExtent_ = {half * aspect, half};
    near_ = camera.nearClipPlane;
    far_ = camera.farClipPlane;
}

glm::vec3 SceneView::ToCamera(const glm::vec3& world) const { return inverseRotation_ * (world - position_); }

glm::vec3 SceneView::ToPixels(const glm::vec3& c) const {
    glm::vec2 plane(c);
    // At z = 0 the point goes to the viewport's centre instead of dividing by zero. A negative z
    // is not rejected but mirrors the point, so test depth with InDepthRange.
    if (!orthographic_) plane = c.z != 0.0f ? plane / c.z : glm::vec2(0.0f);
    const glm::vec2 unit = (plane / halfExtent_ + glm::vec2(1.0f)) * 0.5f;  // 0..1 from the lower left
    return {float(viewport_.x) + unit.x * float(viewport_.w), float(viewport_.y) + (1.0f - unit.y) * float(viewport_.h),
            c.z};
}

float SceneView::PixelsPerUnit(float z) const {
    const float span = orthographic_ ? 2.0f * halfExtent_.y : 2.0f * halfExtent_.y * z;
    return span > 0.0f ? float(viewport_.h) / span : 0.0f;
}

}  // namespace engine::render
