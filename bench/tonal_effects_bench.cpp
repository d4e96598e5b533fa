// The tonal effects over a 4000 x 3000 canvas: Posterize through the effect
// frame with undo and progress through an oval selection, Equalize and Fade
// of the latest step, each beside a memcpy of the same pixels and the
// simplest correct loop of its formula over them. Items are pixels, so
// items_per_second reads as pixels a second; run it on one core
// (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/bench_anchors.h"
#include "bench/bench_planes.h"
#include "bench/bench_selected_canvas.h"
#include "bench/tile_cache_bench_main.h"
#include "effects/equalize.h"
#include "effects/fade.h"
#include "effects/posterize.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/tile_rows.h"
#include "shell/front_document.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

std::vector<uint32_t> flat_pixels()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kPixels));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = bench_planes::pixel(5, int32_t(i / kWidth), int32_t(i % kWidth));
    return pixels;
}

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

// The simplest correct posterize: each colour byte through the level table.
void BM_PlainPosterizeLoop(benchmark::State& state)
{
    uint8_t table[256];
    posterize_build_table(table, 4);
    std::vector<uint32_t> pixels = flat_pixels();
    for (auto _ : state) {
        for (uint32_t& p : pixels)
            p = (p & 0xFF000000u) | uint32_t(table[(p >> 16) & 0xFF]) << 16 |
                uint32_t(table[(p >> 8) & 0xFF]) << 8 | table[p & 0xFF];
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The simplest correct fade: each pixel mixed toward its saved copy.
void BM_PlainFadeLoop(benchmark::State& state)
{
    std::vector<uint32_t> live = flat_pixels();
    const std::vector<uint32_t> saved(live.rbegin(), live.rend());
    for (auto _ : state) {
        for (size_t i = 0; i < live.size(); ++i)
            live[i] = (live[i] & 0xFF000000u) | (mix_colors_dithered(live[i], saved[i], 32767) & 0x00FFFFFFu);
        benchmark::DoNotOptimize(live.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

DocumentRecord* front_canvas(bool oval)
{
    return bench_selected_canvas::front_canvas(kWidth, kHeight, oval);
}

using bench_selected_canvas::release_front_canvas;

// Each pass is one undo step; the pool holds one, so each frees the one before.
void BM_PosterizeOvalWithUndo(benchmark::State& state)
{
    DocumentRecord* document = front_canvas(true);
    posterize_levels = 4;
    for (auto _ : state) {
        posterize(1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    release_front_canvas(document);
}

void BM_EqualizeWithUndo(benchmark::State& state)
{
    DocumentRecord* document = front_canvas(false);
    EqualizeSettings& s = equalize_settings();
    s.black_point = 20;
    s.white_point = 230;
    s.gamma = 60;
    for (auto _ : state) {
        if (!equalize_apply(false))
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    release_front_canvas(document);
}

// Fade of a posterize step over the whole canvas, at 50 %.
void BM_FadeLatestStep(benchmark::State& state)
{
    DocumentRecord* document = front_canvas(false);
    posterize_levels = 4;
    posterize(1);
    for (auto _ : state) {
        if (!fade_apply(0.5))
            std::abort();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    release_front_canvas(document);
}

BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPosterizeLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PosterizeOvalWithUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EqualizeWithUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFadeLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FadeLatestStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_tile_cache_benchmarks(argc, argv, bench_selected_canvas::start_effect_benchmarks);
}
