// The engine's random numbers: bounds, and the same run after a reset or a seed.
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "engine/random.h"

namespace {

using engine::Random;

// Integer ranges leave out the upper bound, while float ranges may return it. The fixed seed makes
// the counts the same on each run: 3000 draws over three values average 1000 each, so 800 leaves a
// wide margin.
TEST(EngineRandom, RangesStayInBounds) {
    Random::InitState(7);
    std::vector<int> seen(3);
    for (int i = 0; i < 3000; ++i) {
        const int32_t v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        ++seen[size_t(v)];
        const float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    for (int n : seen) EXPECT_GT(n, 800);  // each about a third
    // An empty or reversed range returns its first argument.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(-2, -1), -2);
}

TEST(EngineRandom, ResetAndSeedsRepeatTheSequence) {
    auto draw = [] {
        std::vector<int32_t> v;
        for (int i = 0; i < 8; ++i) v.push_back(Random::Range(0, 1000));
        return v;
    };
    engine::Engine::Reset();
    const auto first = draw();
    engine::Engine::Reset();
    EXPECT_EQ(draw(), first);
    Random::InitState(99);
    const auto seeded = draw();
    Random::InitState(99);
    EXPECT_EQ(draw(), seeded);
    // Guards against a seed that is ignored, which would pass the equality checks above.
    EXPECT_NE(seeded, first);
}

}  // namespace
