#pragma once
// Publishes its rectangle's screen corners and the unscaled time to every
// shader each frame ("_CornerMinX", "_CornerMinY", "_CornerMaxX",
// "_CornerMaxY", "_UnscaleTime"), for shaders that clip to it.
#include <array>

#include <glm/glm.hpp>

#include "engine/component.h"

class UIClipMask : public engine::Component {
public:
    // World corners: bottom left, top left, top right, bottom right.
    std::array<glm::vec3, 4> corners_{};

    void Update() override;
};
