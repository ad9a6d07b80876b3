#pragma once
// Where text sits in its rectangle: the engine's nine values, row by row.
#include <cstdint>

namespace engine::ui {

enum class TextAnchor : int32_t {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// Values outside 0..8 fall back to UpperLeft, so a bad scene file or script
// argument never leaves an alignment no renderer knows.
inline TextAnchor ToTextAnchor(int32_t value) {
    return value >= 0 && value <= 8 ? TextAnchor(value) : TextAnchor::UpperLeft;
}

}  // namespace engine::ui
