// bench/tile_cache_bench_main.h: the main of a benchmark that works on tiled
// planes: the program's resources (the swap file's name is one of their
// strings) and a started tile cache around the registered benchmarks, with
// whatever else the benchmarks need started by `prepare` (false: none run).
#pragma once
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/okt_resources.h"
#include "raster/tile_store.h"

inline int run_tile_cache_benchmarks(int argc, char** argv, bool (*prepare)() = nullptr)
{
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 0);
    if (OktOpenStandardResources() != kOktNoErr || !init_tile_cache() || (prepare != nullptr && !prepare()))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    close_tile_cache();
    return 0;
}
