// Random as scripts see it: Random.Range (integers: max excluded; floats: included),
// Random.value, Random.InitState.
#include "engine/random.h"
#include "lua/lua_class.h"

SALVO_LUA_MODULE(engine_random) {
    using engine::Random;
    // Integer arguments pick the integer form (an exact Lua type beats a conversion).
    lua::Class<Random>("Random")
        .Static(
            "Range", [](int32_t min, int32_t max) { return Random::Range(min, max); }, "min, max")
        .Static(
            "Range", [](float min, float max) { return Random::Range(min, max); }, "min, max")
        .StaticProperty("value", &Random::value)
        .Static(
            "InitState", [](int64_t seed) { Random::InitState(uint32_t(seed)); }, "seed");
}
