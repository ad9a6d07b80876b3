/*
 * Computes single steps of turning, moving and smoothing from plain values, keeping no state of
 * its own. RotateTowards builds on Angle, and SmoothDamp leaves its state in the caller's
 * velocity. Near-zero lengths and angles are handled before each division or normalization, which
 * would otherwise yield NaN.
 */
#include "engine/motion.h"

#include <algorithm>
#include <cmath>

namespace engine::motion {

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    if (glm::dot(forward, forward) < 1e-12f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 fwd = glm::normalize(forward);
    glm::vec3 right = glm::cross(up, fwd);
    // With up parallel to forward the cross product vanishes, so +Z stands in for up. If forward
    // lies along Z too, the next line falls back to +X.
    if (glm::dot(right, right) < 1e-12f) right = glm::cross(glm::vec3(0, 0, 1), fwd);  // straight up or down
    if (glm::dot(right, right) < 1e-12f) right = glm::vec3(1, 0, 0);
    right = glm::normalize(right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, glm::cross(fwd, right), fwd)));
}

float Angle(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same rotation, hence the absolute value; the cap keeps rounding from
    // pushing acos out of its domain. Rotations 90 degrees apart give k = 0.707, and twice acos(k)
    // is 90.
    const float k = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    return k > 0.999999f ? 0.0f : glm::degrees(2.0f * std::acos(k));
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    const float theta = Angle(from, to);
    if (theta == 0.0f) return to;
    // With 90 degrees to go and a cap of 30, the slerp fraction is 1/3.
    return glm::normalize(glm::slerp(from, to, std::min(1.0f, maxDegrees / theta)));
}

float AngleBetween(const glm::vec3& a, const glm::vec3& b) {
    const double denominator = std::sqrt(double(glm::dot(a, a)) * double(glm::dot(b, b)));
    if (denominator < 1e-15) return 0.0f;
    const double cosine = std::clamp(double(glm::dot(a, b)) / denominator, -1.0, 1.0);
    return float(std::acos(cosine) * 180.0 / 3.14159265358979323846);
}

glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxDistance) {
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    // The zero test still matters when maxDistance is negative, as the division below would be by
    // zero.
    if (length <= maxDistance || length == 0.0f) return to;
    return from + d / length * maxDistance;
}

// The closed form of a critically damped spring (Game Programming Gems 4, 1.10).
glm::vec3 SmoothDamp(const glm::vec3& from, const glm::vec3& to, glm::vec3& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (dt <= 0.0f) return from;
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // A polynomial approximation of exp(-x). From 0 to 10 at rest, with smoothTime 1 and dt 0.5, x
    // is 1 and decay about 0.368, so the step lands near 2.63 with velocity 7.37.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const glm::vec3 change = from - to;
    const glm::vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    glm::vec3 out = to + (change + temp) * decay;
    if (glm::dot(to - from, out - to) > 0.0f) {  // past the goal: stop on it
        out = to;
        velocity = (out - to) / dt;
    }
    return out;
}

}  // namespace engine::motion
