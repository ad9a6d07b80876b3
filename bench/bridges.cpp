// Frame cost of Lua bridges: 1,000 application bridges whose tables bind no
// Tick (the slot check alone) against 1,000 that bind an empty Tick (one Lua
// call each with the entity and the time step).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_main.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "lua/lua_env.h"

namespace {

constexpr int kBridges = 1000;

void Frames(benchmark::State& state, bool bindTick) {
    engine::Log::SetConsole(false);
    engine::Engine::Reset();
    auto env = std::make_unique<lua::LuaEnv>();
    const std::string fn = bindTick ? "[BehaviourFunc.Tick] = function(self, dt) end" : "";
    auto r = env->DoString("for i = 1, " + std::to_string(kBridges) +
                           " do LuaBridgeBase.Bind(LuaBridgeType.Application, GameObject('b' .. i), {}, {" + fn +
                           "}) end");
    if (!r.ok) state.SkipWithError(r.error.c_str());
    engine::Engine::Step(1.0f / 60.0f);  // Start of every bridge
    for (auto _ : state) engine::Engine::Step(1.0f / 60.0f);
    state.counters["per_bridge"] =
        benchmark::Counter(double(state.iterations()) * kBridges, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    env.reset();
    engine::Engine::Reset();
    engine::Log::SetConsole(true);
}

void BM_BridgesWithoutTick(benchmark::State& state) { Frames(state, false); }
void BM_BridgesWithTick(benchmark::State& state) { Frames(state, true); }
BENCHMARK(BM_BridgesWithoutTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BridgesWithTick)->Unit(benchmark::kMicrosecond);

}  // namespace
SALVO_BENCHMARK_MAIN();
