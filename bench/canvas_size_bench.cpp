// Ten rows added at the top of a 4000 x 3000 canvas with 4 full-size
// floaters over it (the canvas plane rebuilt, the floaters moved), beside a
// memcpy of the canvas plane's bytes. Items are the canvas's pixels, so
// items_per_second reads as pixels a second; the goal is at least half the
// memcpy's. Each change is taken back untimed. Run it on one core
// (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "bench/bench_anchors.h"
#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "layers/canvas_size.h"
#include "raster/picture.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;
constexpr int32_t kFloaters = 4;

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

void BM_CanvasTenRowsOnTop(benchmark::State& state)
{
    if (!undo_pool_init())
        std::abort();
    bench_planes::FrontDocumentWithFloaters scene(kWidth, kHeight, kFloaters, 0xFFFF);
    for (auto _ : state) {
        if (!change_canvas_size(true, 10, 0, 0, 0))
            std::abort();
        benchmark::ClobberMemory();
        state.PauseTiming();
        if (!undo_perform(1) || scene.document->height != kHeight)
            std::abort();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    undo_pool_close();
}

BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasTenRowsOnTop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The canvas and its rebuild, the kept plane, the floaters, and slack.
    return run_whole_plane_benchmarks(argc, argv, 3 + kFloaters + 1);
}
