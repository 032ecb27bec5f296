// The main of every benchmark program: the game program's defaults first (its
// drivers, made when a benchmark first asks for one, and the script API), so
// that the benchmarks measure what the game runs.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/Defaults.h"

int main(int argc, char** argv)
{
    // As in the tests: OpenAL Soft's null device unless the caller chose one.
    setenv("ALSOFT_DRIVERS", "null", 0);
    RegisterDefaults();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
