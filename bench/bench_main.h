#pragma once
// BENCHMARK_MAIN with the linked floors' registrations first, as the programs do.
#include <benchmark/benchmark.h>

#include "register_floors.h"

#define SALVO_BENCHMARK_MAIN()                                            \
    int main(int argc, char** argv) {                                     \
        salvo::RegisterFloors();                                          \
        benchmark::Initialize(&argc, argv);                               \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
        benchmark::RunSpecifiedBenchmarks();                              \
        benchmark::Shutdown();                                            \
        return 0;                                                         \
    }                                                                     \
    static_assert(true)
