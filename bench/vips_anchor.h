// bench/vips_anchor.h: what the benchmarks measured against libvips share:
// the main that starts it on one thread beside the program's resources and
// tile cache, the strip-by-strip forming of its output, and the stand-in
// benchmark body when it is not installed.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "bench/tile_cache_bench_main.h"

#ifdef LUMARTI_BENCH_HAVE_VIPS
#include <vips/vips.h>

// Forms every pixel of `out` strip by strip through one region, so that no
// output picture is allocated per pass, and counts its pixels as processed.
inline void form_vips_strips(benchmark::State& state, VipsImage* out)
{
    constexpr int kStripRows = 64;
    VipsRegion* region = vips_region_new(out);
    for (auto _ : state) {
        for (int top = 0; top < out->Ysize; top += kStripRows) {
            const VipsRect strip{0, top, out->Xsize, std::min(kStripRows, out->Ysize - top)};
            if (vips_region_prepare(region, &strip) != 0) {
                state.SkipWithError(vips_error_buffer());
                break;
            }
            benchmark::DoNotOptimize(VIPS_REGION_ADDR(region, 0, top));
        }
    }
    g_object_unref(region);
    state.SetItemsProcessed(state.iterations() * int64_t(out->Xsize) * out->Ysize);
}
#else
// The anchor's body where libvips is not installed.
inline void skip_vips_anchor(benchmark::State& state)
{
    state.SkipWithError("libvips is not installed (Debian: libvips-dev); the anchor is skipped");
    for (auto _ : state) {
    }
}
#endif

// The main: the tile cache benchmarks' with libvips started on one thread
// (where installed).
inline int run_vips_anchored_benchmarks(int argc, char** argv)
{
#ifdef LUMARTI_BENCH_HAVE_VIPS
    if (VIPS_INIT(argv[0]) != 0)
        return 1;
    vips_concurrency_set(1);
#endif
    return run_tile_cache_benchmarks(argc, argv);
}
