// The colour commands over a 4000 x 3000 canvas: the colour correction
// tables applied with undo through an oval selection, and Negative with undo
// on the whole canvas and through the oval, beside a memcpy of the same
// pixels and the plain three-table lookup loop over them. Items are pixels,
// so items_per_second reads as pixels a second; run it on one core
// (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/bench_anchors.h"
#include "bench/bench_planes.h"
#include "bench/bench_selected_canvas.h"
#include "bench/tile_cache_bench_main.h"
#include "color/color_tables.h"
#include "color/negative.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "shell/front_document.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

void fill_curve_tables(ColorCorrectionTables* tables)
{
    for (int i = 0; i < 256; ++i) {
        tables->red[i] = uint8_t(255 - i);
        tables->green[i] = uint8_t(i * i / 255);
        tables->blue[i] = uint8_t(i / 2 + 64);
        tables->alpha[i] = uint8_t(i);
    }
}

// The simplest correct loop: each pixel's three colour bytes through their
// byte tables, over a flat buffer of the same pixels.
void BM_PlainLookupLoop(benchmark::State& state)
{
    ColorCorrectionTables tables;
    fill_curve_tables(&tables);
    std::vector<uint32_t> pixels(static_cast<size_t>(kPixels));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = bench_planes::pixel(5, int32_t(i / kWidth), int32_t(i % kWidth));
    for (auto _ : state) {
        apply_color_tables_rgb_scalar(tables, pixels.data(), pixels.data(), int32_t(pixels.size()));
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

DocumentRecord* front_canvas(bool oval)
{
    return bench_selected_canvas::front_canvas(kWidth, kHeight, oval);
}

using bench_selected_canvas::release_front_canvas;

// Each pass is one undo step, which keeps the plane it changes; the pool
// holds one step, so each pass frees the one before.
void BM_ApplyColorTablesOvalWithUndo(benchmark::State& state)
{
    DocumentRecord* document = front_canvas(true);
    fill_curve_tables(color_correction_tables());
    clear_color_tables_identity();
    for (auto _ : state) {
        if (!apply_color_tables(kCorrectColorsUndoLabel))
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    identity_color_tables();
    release_front_canvas(document);
}

void BM_NegativeWithUndo(benchmark::State& state)
{
    DocumentRecord* document = front_canvas(state.range(0) != 0);
    for (auto _ : state) {
        negative();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    release_front_canvas(document);
}

void BM_NegativeRow(benchmark::State& state)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kPixels), 0x12345678u);
    for (auto _ : state) {
        negative_row(pixels.data(), int32_t(pixels.size()), kNegativeColorBits);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLookupLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyColorTablesOvalWithUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NegativeWithUndo)->ArgName("oval")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NegativeRow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_tile_cache_benchmarks(argc, argv, bench_selected_canvas::start_effect_benchmarks);
}
