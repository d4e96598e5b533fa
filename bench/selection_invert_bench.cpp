// Inverting the selection: the row pass over a 4000 x 3000 canvas beside a
// memcpy of the same bytes. Items are pixels, so items_per_second reads as
// pixels a second; run it on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "bench/bench_anchors.h"
#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "layers/selection_commands_internal.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "shell/progress.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

void BM_MemcpyPlane(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

void BM_InvertRowPass(benchmark::State& state)
{
    DocumentRecord* document = bench_planes::filled_document(kWidth, kHeight, 3);
    for (auto _ : state) {
        // Each pass inverts what the pass before left.
        if (invert_mask_rows(&document->color_plane, kHeight, kWidth) != kHeight)
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    picture_release(document);
}

} // namespace

BENCHMARK(BM_MemcpyPlane)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertRowPass)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // No progress window: the pass alone is measured.
    app_starting = 1;
    return run_tile_cache_benchmarks(argc, argv);
}
