#include "engine/random.h"

#include <random>

#include "engine/services.h"

namespace engine {

namespace {
constexpr uint32_t kStartSeed = 20;
struct Generator_ {
    std::mt19937 gen{kStartSeed};
};
std::mt19937& Generator() { return Services::Current().Get<Generator_>().gen; }
}  // namespace

void Random::InitState(uint32_t seed) { Generator().seed(seed); }

int32_t Random::Range(int32_t min, int32_t max) {
    if (max <= min) return min;
    // Multiply-shift of the raw 32-bit output: the same sequence with every standard
    // library (its distributions differ between them).
    const uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    return int32_t(int64_t(min) + int64_t((uint64_t(Generator()()) * span) >> 32));
}

float Random::value() { return float(double(Generator()()) / 4294967295.0); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

}  // namespace engine
