// bench/tile_cache_bench_main.h: the main of a benchmark that works on tiled
// planes: the program's resources (the swap file's name is one of their
// strings) and a started tile cache around the registered benchmarks, with
// whatever else the benchmarks need started by `prepare` (false: none run).
#pragma once
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "layers/row_compositor.h"
#include "platform/okt_resources.h"
#include "raster/dither_tables.h"
#include "raster/tile_store.h"
#include "raster/vector_switch.h"
#include "shell/progress.h"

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

// The same with no progress window and room in memory for `planes` whole
// 4000 x 3000 planes (17 x 13 tiles each) and some to spare.
inline int run_whole_plane_benchmarks(int argc, char** argv, int planes)
{
    static int room = 0;
    room = planes;
    return run_tile_cache_benchmarks(argc, argv, [] {
        app_starting = 1;
        set_tile_slot_limit(int16_t(room * 17 * 13 + 64));
        return true;
    });
}

// For a `prepare` of benchmarks that composite: the noise tables and the
// compositor's row buffers as at start-up, and the vector paths as on any
// processor of the baseline; false when they cannot be made.
inline bool start_compositing_for_benchmarks()
{
    if (!dither_tables_init() || !init_compositor_buffers())
        return false;
    g_mmx_available = 1;
    return true;
}
