/*
 * Draws gizmo shapes as SDL lines. Boxes, circles, spheres and polylines all break down into Line,
 * which moves its ends to camera space, cuts them at the front plane and projects them to pixels.
 * ScreenLine and ScreenRect skip the view and take pixels from the lower-left corner.
 */
#include <cmath>

#include <SDL.h>
#include <glm/gtc/constants.hpp>

#include "engine/render/gizmos.h"
#include "engine/render/scene_geometry.h"
#include "engine/render/scene_view.h"

namespace engine::render {

void GizmoCanvas::Apply() {
    const SDL_Color c = ToSdlColor(color_);
    // Set before each draw, as blend mode and colour belong to the renderer and other drawing
    // changes them.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
}

void GizmoCanvas::Line(const glm::vec3& a, const glm::vec3& b) {
    if (!view_) return;
    glm::vec3 ca = view_->ToCamera(a), cb = view_->ToCamera(b);
    // Cut at a plane just in front of the camera so a line passing behind it stays straight.
    constexpr float kFront = 0.01f;
    if (ca.z < kFront && cb.z < kFront) return;
    // Ends at z -0.99 and 1.01 give a factor of 0.5, which puts the cut at 0.01. The divisor is
    // not zero, because the other end is at or beyond the plane.
    if (ca.z < kFront) ca = glm::mix(ca, cb, (kFront - ca.z) / (cb.z - ca.z));
    if (cb.z < kFront) cb = glm::mix(cb, ca, (kFront - cb.z) / (ca.z - cb.z));
    const glm::vec3 pa = view_->ToPixels(ca), pb = view_->ToPixels(cb);
    Apply();
    SDL_RenderDrawLineF(renderer_, pa.x, pa.y, pb.x, pb.y);
}

void GizmoCanvas::Polyline(const std::vector<glm::vec3>& points, bool closed) {
    for (size_t i = 0; i + 1 < points.size(); ++i) Line(points[i], points[i + 1]);
    // With two points the closing line would only repeat the first.
    if (closed && points.size() > 2) Line(points.back(), points.front());
}

void GizmoCanvas::WireBox(const glm::vec3& center, const glm::vec3& size, const glm::quat& rotation) {
    const glm::vec3 h = size * 0.5f;
    glm::vec3 corner[8];
    for (int i = 0; i < 8; ++i)
        corner[i] = center + rotation * glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    // Corner bits 1, 2 and 4 choose the x, y and z side. Joining each corner to those with one
    // more bit set draws each of the 12 edges once.
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4})
            if (!(i & bit)) Line(corner[i], corner[i | bit]);
}

// The axes should be perpendicular unit vectors, or the result is an ellipse.
void GizmoCanvas::Circle(const glm::vec3& center, const glm::vec3& axisA, const glm::vec3& axisB, float radius) {
    constexpr int kSegments = 32;
    glm::vec3 previous = center + axisA * radius;
    for (int i = 1; i <= kSegments; ++i) {
        const float a = glm::two_pi<float>() * float(i) / float(kSegments);
        const glm::vec3 p = center + (axisA * std::cos(a) + axisB * std::sin(a)) * radius;
        Line(previous, p);
        previous = p;
    }
}

void GizmoCanvas::WireSphere(const glm::vec3& center, float radius) {
    const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    Circle(center, x, y, radius);
    Circle(center, y, z, radius);
    Circle(center, x, z, radius);
}

void GizmoCanvas::ScreenLine(const glm::vec2& a, const glm::vec2& b) {
    Apply();
    SDL_RenderDrawLineF(renderer_, a.x, float(height_) - a.y, b.x, float(height_) - b.y);
}

void GizmoCanvas::ScreenRect(const glm::vec2& min, const glm::vec2& max) {
    Apply();
    // SDL wants the top-left corner, so max.y is flipped: height 100 with y 10 to 30 starts at 70.
    const SDL_FRect r{min.x, float(height_) - max.y, max.x - min.x, max.y - min.y};
    SDL_RenderDrawRectF(renderer_, &r);
}

}  // namespace engine::render
