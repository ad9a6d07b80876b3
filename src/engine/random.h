#pragma once
// The engine's random numbers: one generator for the game, seeded the same at
// every start (each root starts one afresh), so runs repeat; InitState reseeds it.
#include <cstdint>

namespace engine {

class Random final {
public:
    static void InitState(uint32_t seed);
    // Uniform in [min, max); min when max <= min.
    static int32_t Range(int32_t min, int32_t max);
    // Uniform in [min, max] (either order).
    static float Range(float min, float max);
    // Uniform in [0, 1].
    static float value();
};

}  // namespace engine
