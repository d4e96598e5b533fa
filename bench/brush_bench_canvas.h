// bench/brush_bench_canvas.h: the canvas the brush benchmarks paint into: the
// program's resources, tile cache, dither and blend tables and undo pool
// started, and a white picture of the given size made the front document
// and the stroke's target, with no selection. Alerts stay silent.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "brush/engine_helpers.h"
#include "brush/stroke_state.h"
#include "platform/okt_resources.h"
#include "raster/blend_tables.h"
#include "raster/dither_tables.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "shell/front_document.h"
#include "toolkit/user_abort.h"

// The canvas, or null when something could not be started.
inline DocumentRecord* set_up_brush_canvas(int16_t height, int16_t width)
{
    setenv("LUMARTI_RESOURCE_DIR", LUMARTI_RUNTIME_DIR, 0);
    if (OktOpenStandardResources() != kOktNoErr || !init_tile_cache() || !dither_tables_init() ||
        !load_blend_tables() || !undo_pool_init())
        return nullptr;
    set_alerts_silent(true);
    DocumentRecord* canvas = picture_new_default(height, width, nullptr, 0x00FFFFFF, 0);
    if (canvas == nullptr)
        return nullptr;
    g_front_document = canvas;
    stroke_document = canvas;
    stroke_target_layer = canvas;
    stroke_selection = nullptr;
    return canvas;
}

// The stroke state of an engine painting colour straight onto the canvas:
// colour on, depth off, no mask, no layer transparency.
inline void paint_colour_onto_canvas()
{
    stroke_paints_color = 1;
    stroke_paints_depth = 0;
    dab_paint_record.mask_mode = 1;
    dab_paint_record.layer_transparency = 0;
}

// Reports `per_pass` marks of radius `radius` a pass: the marks per second
// under `unit` ("dabs/s", "drops/s") and their area, pi r^2 each, in
// Mpixels per second.
inline void report_marks(benchmark::State& state, int radius, size_t per_pass, const char* unit)
{
    constexpr double kPi = 3.141592653589793;
    const double marks = double(state.iterations()) * double(per_pass);
    state.counters[unit] = benchmark::Counter(marks, benchmark::Counter::kIsRate);
    state.counters["Mpx/s"] =
        benchmark::Counter(marks * kPi * radius * radius / 1e6, benchmark::Counter::kIsRate);
}

// The processor time of the whole process (every thread), for figures timed
// in turn on a shared machine: time the core spent on others is not counted.
inline std::chrono::duration<double> process_cpu_time()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::duration<double>(double(now.tv_sec) + double(now.tv_nsec) * 1e-9);
}

// Ours and the anchor in turn within each iteration, each timed in processor
// time, so that load on a shared machine hits both alike; each returns the
// dabs it laid. Reports both rates and "times", ours over the anchor's.
template <class Ours, class Anchor> void run_beside_anchor(benchmark::State& state, Ours ours, Anchor anchor)
{
    std::chrono::duration<double> our_time{}, anchor_time{};
    double our_dabs = 0, anchor_dabs = 0;
    for (auto _ : state) {
        const auto t0 = process_cpu_time();
        our_dabs += double(ours());
        const auto t1 = process_cpu_time();
        anchor_dabs += double(anchor());
        const auto t2 = process_cpu_time();
        our_time += t1 - t0;
        anchor_time += t2 - t1;
    }
    if (our_time.count() <= 0 || anchor_time.count() <= 0 || anchor_dabs <= 0)
        return;
    state.counters["ours_dabs/s"] = our_dabs / our_time.count();
    state.counters["library_dabs/s"] = anchor_dabs / anchor_time.count();
    state.counters["times"] = (our_dabs / our_time.count()) / (anchor_dabs / anchor_time.count());
}

// True, with the reason given to the benchmark, when the brush library is
// not there to measure beside.
inline bool anchor_missing(benchmark::State& state, const void* library_canvas)
{
    if (library_canvas != nullptr)
        return false;
    state.SkipWithError("built without the brush library (Debian libmypaint-dev): no anchor");
    return true;
}

// The radii every brush benchmark runs at.
inline void brush_radii(benchmark::internal::Benchmark* benchmark)
{
    for (const int radius : {2, 8, 32, 128})
        benchmark->Arg(radius);
}

// Runs the benchmarks named on the command line once set_up has made the
// canvas; 1 when it could not.
inline int run_brush_benchmarks(int argc, char** argv, bool (*set_up)())
{
    benchmark::Initialize(&argc, argv);
    if (!set_up()) {
        std::fprintf(stderr, "%s: the canvas could not be set up\n", argv[0]);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
