#pragma once
// BENCHMARK_MAIN with the linked floors' registrations first, as the programs do.
#include <benchmark/benchmark.h>

#include "register_floors.h"

namespace salvo_bench {

// `before` runs after the registrations (a benchmark that quiets its logs); `after`
// drops what the benchmarks kept, while the states it reaches are still there.
inline int RunBenchmarks(int argc, char** argv, void (*before)() = nullptr, void (*after)() = nullptr) {
    salvo::RegisterFloors();
    if (before) before();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (after) after();
    return 0;
}

}  // namespace salvo_bench

#define SALVO_BENCHMARK_MAIN()                                                         \
    int main(int argc, char** argv) { return salvo_bench::RunBenchmarks(argc, argv); } \
    static_assert(true)
