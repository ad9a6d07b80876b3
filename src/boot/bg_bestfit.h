#pragma once
// On a full-screen background picture: sizes it to cover the whole screen
// without distortion (centred by its anchors) and, inside a notch-fitted panel,
// extends it back up under the notch. Runs once, when the component first runs.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/component.h"

class BGBestfit : public engine::Cloneable<BGBestfit> {
public:
    // The UI canvas's reference resolution the size computation assumes.
    static inline int32_t canvasResolutionX = 750;
    static inline int32_t canvasResolutionY = 1334;

    void Start() override;

    // The rectangle size, in canvas units, that makes a picture of `source`
    // pixels cover a screen of `screen` pixels.
    static glm::vec2 CoverSize(glm::vec2 source, glm::vec2 screen);
};
