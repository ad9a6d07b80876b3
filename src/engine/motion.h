#pragma once
// Motion helpers shared by movers and cameras: look rotations, capped turns,
// straight moves and critically damped smoothing. Conventions as in
// engine/transform.h (+Z forward, +Y up, degrees).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::motion {

// The rotation whose forward axis is `forward` and whose up axis is as near
// `up` as it can be; identity for a zero forward.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));

// The angle in degrees between two rotations (0 when they are within 1e-6 of
// each other).
float Angle(const glm::quat& a, const glm::quat& b);

// Turns `from` toward `to` by at most `maxDegrees` along the shorter way,
// landing on `to` when it is that near.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);

// The angle in degrees between two directions; 0 when either is (nearly) zero.
float AngleBetween(const glm::vec3& a, const glm::vec3& b);

// Goes straight from `from` toward `to` by at most `maxDistance`, landing on
// `to` when it is no farther.
glm::vec3 MoveTowards(const glm::vec3& from, const glm::vec3& to, float maxDistance);

// One step of critically damped smoothing toward `to` over `dt` seconds with
// the smoothing time `smoothTime` and no speed limit; `velocity` carries the
// state between steps. Never overshoots the goal.
glm::vec3 SmoothDamp(const glm::vec3& from, const glm::vec3& to, glm::vec3& velocity, float smoothTime, float dt);

}  // namespace engine::motion
