// Color Select's row engine over a 4000 x 3000 canvas beside a memcpy of the
// plane, and beside the plainest per-pixel loop of the same membership
// formula on the same rows (rows read, 12-bit HLS, three table lookups, mask
// byte into the top byte). Items are pixels. Run on one core (taskset -c),
// repeated: --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/bench_anchors.h"
#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "color/color_mask.h"
#include "platform/okt_fixmath.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"
#include "shell/front_document.h"

namespace {

constexpr int16_t kWidth = 4000, kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;
constexpr OktRect kWhole{0, 0, kHeight, kWidth};

struct Canvas {
    DocumentRecord* document = bench_planes::filled_document(kWidth, kHeight, 3);
    Canvas()
    {
        g_front_document = document;
        (void)alloc_color_weights();
        // The start values around an orange.
        color_mask_settings().color = 0x00E08020;
        color_mask_set_weights();
    }
    ~Canvas()
    {
        free_color_weights();
        g_front_document = nullptr;
        picture_release(document);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
};

Canvas& canvas()
{
    static Canvas shared;
    return shared;
}

void BM_ColorSelectApply(benchmark::State& state)
{
    FloaterRecord* document = canvas().document;
    for (auto _ : state) {
        if (!color_mask_apply(document, kWhole, 1, 0))
            state.SkipWithError("the run stopped");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_ColorSelectAnchor(benchmark::State& state)
{
    DocumentRecord* document = canvas().document;
    const ColorWeightTables& t = *color_weight_tables();
    std::vector<uint32_t> row(static_cast<size_t>(kWidth));
    for (auto _ : state) {
        for (int16_t y = 0; y < kHeight; ++y) {
            (void)tile_grid_get_row(&document->color_plane, y, 0, kWidth, row.data());
            for (uint32_t& p : row) {
                HLS12 hls;
                rgb_to_hls12(p, &hls);
                const int32_t w =
                    OktFixMul(OktFixMul(t.hue[size_t(hls.hue)], t.saturation[size_t(hls.saturation)]),
                              t.lightness[size_t(hls.lightness)]);
                const uint32_t v = uint32_t(std::min(65536 - w, 65535)) >> 8;
                p = (p & 0x00FFFFFFu) | (v << 24);
            }
            (void)tile_grid_put_row_mask(&document->color_plane, y, 0, kWidth, row.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

BENCHMARK(BM_ColorSelectApply)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorSelectAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_whole_plane_benchmarks(argc, argv, 2);
}
