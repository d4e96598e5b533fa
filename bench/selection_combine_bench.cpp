// Loading a 4000 x 3000 mask into the canvas mask bytes with the intersect
// op (combine_mask_into_plane, tile by tile), beside the simplest per-pixel
// loop of the same formula over two plain buffers, in the same run. Rates
// are pixels per second ("items_per_second"); run it on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "layers/floater_lifecycle.h"
#include "layers/mask_records.h"
#include "layers/selection_save_load.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

void BM_CombineMaskIntoPlaneIntersect(benchmark::State& state)
{
    // 17 x 13 plane tiles and 5 x 13 mask tiles stay resident.
    set_tile_slot_limit(int16_t(221 + 65 + 64));
    FloaterRecord* canvas = layer_new_image(kHeight, kWidth, 0);
    MaskRecord mask;
    if (canvas == nullptr ||
        !tile_grid_init(&mask.mask_pixels, nullptr, (kWidth + 3) / 4, kHeight, 0, kElementPacked, 1, 0, 0))
        std::abort();
    bench_planes::fill_plane(&canvas->color_plane, 1, kWidth, kHeight);
    bench_planes::fill_plane(&mask.mask_pixels, 2, (kWidth + 3) / 4, kHeight);
    const OktRect picture{0, 0, kHeight, kWidth};
    for (auto _ : state) {
        if (!combine_mask_into_plane(canvas, &mask, picture, SelectionCombineOp::Intersect))
            std::abort();
        benchmark::ClobberMemory();
    }
    tile_grid_free(&mask.mask_pixels);
    free_floater(canvas);
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_SimplestIntersectLoop(benchmark::State& state)
{
    std::vector<uint32_t> plane(static_cast<size_t>(kPixels));
    std::vector<uint8_t> mask(static_cast<size_t>(kPixels));
    for (size_t i = 0; i < plane.size(); ++i) {
        plane[i] = bench_planes::pixel(1, int32_t(i / kWidth), int32_t(i % kWidth));
        mask[i] = uint8_t(bench_planes::pixel(2, int32_t(i / kWidth), int32_t(i % kWidth)));
    }
    for (auto _ : state) {
        for (size_t i = 0; i < plane.size(); ++i) {
            const uint32_t t = plane[i] >> 24;
            const uint32_t l = mask[i];
            const uint32_t result = 255 - ((255 - l) * (255 - t) + 127) / 255;
            plane[i] = (plane[i] & 0x00FFFFFF) | (result << 24);
        }
        benchmark::DoNotOptimize(plane.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

BENCHMARK(BM_CombineMaskIntoPlaneIntersect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimplestIntersectLoop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_tile_cache_benchmarks(argc, argv);
}
