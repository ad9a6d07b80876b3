#pragma once
// What a trajectory's hit test found: the point and surface normal of the hit
// and the struck collider's scene object.
#include <glm/glm.hpp>

namespace engine {
class GameObject;
}

struct BulletHitInfo {
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = 0;
    engine::GameObject* collider = nullptr;
};
