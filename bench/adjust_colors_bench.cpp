// Adjust Colors and Adjust Selected Colors over a 4000 x 3000 canvas as the
// row engines do them (tile rows read and written, progress), beside the
// simplest per-pixel loop of the same formula over the same plane (read a
// row, convert each pixel to 12-bit HLS, turn the hue, look up both curves,
// convert back, mix by the closeness weight for selected colours, write the
// row) and beside a memcpy of the same pixels. Items are pixels; run it on
// one core (taskset -c).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/bench_anchors.h"
#include "bench/bench_planes.h"
#include "bench/tile_cache_bench_main.h"
#include "color/adjust_colors.h"
#include "color/color_mask.h"
#include "platform/okt_fixmath.h"
#include "raster/dither_tables.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"
#include "shell/front_document.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;
constexpr OktFixed kHueShift = 0x2000;   // an eighth of a turn
constexpr OktFixed kSaturation = -30000; // less colourful
constexpr OktFixed kValue = 20000;       // lighter

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

// The operation's tables as a run has them.
void prepare_tables(bool selected)
{
    if (!adjust_alloc_curves())
        std::abort();
    adjust_slider_values() = AdjustSliderValues{kHueShift, kSaturation, kValue};
    adjust_build_saturation_curve();
    adjust_build_lightness_curve();
    if (selected) {
        if (!alloc_color_weights())
            std::abort();
        AdjustSelectedColorsSettings& s = adjust_selected_colors_settings();
        s.selection_color = 0x00C04020;
        adjust_selected_set_weights();
    }
}

void release_tables(bool selected)
{
    adjust_free_curves();
    if (selected)
        free_color_weights();
}

// The simplest loop of the formula, uniform source.
void BM_SimplestAdjustLoop(benchmark::State& state)
{
    const bool selected = state.range(0) != 0;
    DocumentRecord* document = bench_planes::filled_document(kWidth, kHeight, 9);
    prepare_tables(selected);
    const AdjustCurves& curves = *adjust_curves();
    const ColorWeightTables* weights = selected ? color_weight_tables() : nullptr;
    const uint32_t turn = (uint32_t(kHueShift) & 0xFFFF) >> 4;
    std::vector<uint32_t> row(kWidth);
    for (auto _ : state) {
        for (int16_t y = 0; y < kHeight; ++y) {
            (void)tile_grid_get_row(&document->color_plane, y, 0, kWidth, row.data());
            for (uint32_t& p : row) {
                HLS12 hls;
                rgb_to_hls12(p, &hls);
                const HLS12 out{int16_t((uint32_t(hls.hue) + turn) & 0xFFF),
                                int16_t(curves.saturation[hls.saturation]),
                                int16_t(curves.lightness[hls.lightness])};
                uint32_t q = hls12_to_rgb(out);
                if (weights != nullptr) {
                    const int32_t m =
                        std::min(OktFixMul(OktFixMul(weights->hue[size_t(hls.hue)],
                                                     weights->saturation[size_t(hls.saturation)]),
                                           weights->lightness[size_t(hls.lightness)]),
                                 65535);
                    q = mix_colors_dithered(p & 0x00FFFFFF, q, uint32_t(m));
                }
                p = q | (p & 0xFF000000);
            }
            (void)tile_grid_put_row(&document->color_plane, y, 0, kWidth, row.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    release_tables(selected);
    picture_release(document);
}

// The row engine, uniform source, no selection to blend through.
void BM_AdjustApply(benchmark::State& state)
{
    const bool selected = state.range(0) != 0;
    DocumentRecord* document = bench_planes::filled_document(kWidth, kHeight, 9);
    g_front_document = document;
    prepare_tables(selected);
    const OktRect whole{0, 0, kHeight, kWidth};
    for (auto _ : state) {
        const bool done = selected ? adjust_selected_colors_apply(document, whole, kAdjustUniform, 0, 0)
                                   : adjust_colors_apply(document, whole, kAdjustUniform, 0, 0);
        if (!done)
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    release_tables(selected);
    g_front_document = nullptr;
    picture_release(document);
}

BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimplestAdjustLoop)->ArgName("selected")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustApply)->ArgName("selected")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_tile_cache_benchmarks(argc, argv, [] {
        app_starting = 1;
        set_tile_slot_limit(int16_t(17 * 13 + 64));
        return dither_tables_init();
    });
}
