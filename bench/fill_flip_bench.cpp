// The flips of a 4000 x 3000 canvas in place, horizontal and vertical, beside
// a memcpy of the same plane's bytes. Items are pixels, so items_per_second
// reads as pixels a second; run it on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "bench/bench_anchors.h"
#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "layers/fill_flip.h"
#include "raster/picture.h"
#include "raster/tile_store.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

// Each pass flips what the pass before left.
void BM_FlipCanvasArea(benchmark::State& state)
{
    DocumentRecord* document = bench_planes::filled_document(kWidth, kHeight, 3);
    const OktRect whole{0, 0, kHeight, kWidth};
    for (auto _ : state) {
        if (!flip_canvas_area(document, whole, state.range(0) != 0))
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    picture_release(document);
}

BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlipCanvasArea)->ArgName("horizontal")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_whole_plane_benchmarks(argc, argv, 1);
}
