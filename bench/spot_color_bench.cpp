// Spot Color's engine over a 4000 x 3000 canvas into a new layer of the
// same size, beside a memcpy of the same plane's bytes: on noise (every
// pixel a new colour) and on a smooth picture (runs of one colour along a
// row), with the distance term alone and with all four terms. Items are
// pixels, so items_per_second reads as pixels a second; run it on one core
// (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/bench_anchors.h"
#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "color/spot_color.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

// A picture of soft bands: each colour holds for 16 pixels along a row.
DocumentRecord* banded_document()
{
    DocumentRecord* document = picture_new_default(kHeight, kWidth, nullptr, 0, 0);
    if (document == nullptr)
        std::abort();
    std::vector<uint32_t> row(kWidth);
    for (int16_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x)
            row[size_t(x)] = uint32_t((x / 16) & 0xFF) << 16 | uint32_t((y / 12) & 0xFF) << 8 | 0x40;
        if (!tile_grid_put_row(&document->color_plane, y, 0, kWidth, row.data()))
            std::abort();
    }
    return document;
}

// range(0): 0 noise, 1 bands; range(1): 0 the distance term, 1 all four.
void BM_SpotColorRender(benchmark::State& state)
{
    DocumentRecord* document =
        state.range(0) == 0 ? bench_planes::filled_document(kWidth, kHeight, 5) : banded_document();
    const OktRect whole{0, 0, kHeight, kWidth};
    FloaterRecord* layer = layer_new_image(kHeight, kWidth, 0xFF00FF00u);
    if (layer == nullptr)
        std::abort();
    SpotColorParams& params = spot_color_params();
    params = SpotColorParams{};
    params.color1 = 0x804040;
    params.color2 = 0x00FF00;
    params.edge = 4.0f;
    if (state.range(1) != 0)
        params.hue_weighting = params.sat_weighting = params.lum_weighting = 0.5f;
    for (auto _ : state) {
        if (!spot_color_render(document, layer, whole, 0, 0))
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    picture_release(layer);
    picture_release(document);
}

BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpotColorRender)
    ->ArgNames({"bands", "all_terms"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The canvas, the layer and the engine's two float grids.
    return run_whole_plane_benchmarks(argc, argv, 4);
}
