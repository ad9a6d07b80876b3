#pragma once
// On a full-screen background picture: sizes it to cover the whole screen
// without distortion (centred by its anchors) and, inside a notch-fitted panel,
// extends it back up under the notch. Runs once, when the component first runs.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/component.h"

class BGBestfit : public engine::Cloneable<BGBestfit> {
public:
    // The UI canvas's reference resolution the size computation assumes;
    // scripts may change it for the process.
    static int32_t& canvasResolutionX();
    static int32_t& canvasResolutionY();

    void Start() override;

    // The rectangle size, in canvas units, that makes a picture of `source`
    // pixels cover a screen of `screen` pixels.
    static glm::vec2 CoverSize(glm::vec2 source, glm::vec2 screen);
};
