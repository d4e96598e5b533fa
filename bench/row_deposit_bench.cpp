// The cover and grain row deposit routines on rows of 64 and 256 pixels, one
// core, beside memcpy of the same bytes and the simplest correct per-pixel
// loop of the cover formula, in the same run. Each routine runs with the AVX2
// kernels (argument 1, where the processor has them) and with the portable
// ones (argument 0). The rows are a dab's: full coverage in the middle falling
// to none at the ends; the target is the canvas in mask mode 1. Rates are
// pixels per second ("items_per_second").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/row_bench_rows.h"
#include "brush/row_deposit.h"
#include "brush/stroke_state.h"
#include "raster/blend_tables.h"
#include "raster/dither_tables.h"
#include "raster/picture.h"
#include "raster/vector_switch.h"

namespace {

constexpr uint32_t kColour = 0x003380CC;

// The paint record at opacity 1.0 and half grain, painting the canvas.
DabPaintRecord paint_record()
{
    DabPaintRecord paint{};
    paint.primary_color = kColour;
    paint.opacity = 0x10000;
    paint.opacity16447 = 16447;
    paint.opacity516 = 516;
    paint.opacity258 = 258;
    paint.opacity16 = 0xFFFF;
    paint.opacity257 = 257;
    paint.grain = 0x8000;
    paint.grain16 = 0x8000;
    paint.grain257 = 129;
    paint.density_forward = g_blend_tables.forward;
    paint.density_back = g_blend_tables.back;
    return paint;
}

// The limit: the row's bytes copied.
void BM_Memcpy(benchmark::State& state)
{
    const BenchRows source = bench_rows_of(int32_t(state.range(0)));
    BenchRows rows = bench_rows_of(int32_t(state.range(0)));
    for (auto _ : state) {
        std::memcpy(rows.dest.data(), source.dest.data(), sizeof(uint32_t) * rows.dest.size());
        benchmark::DoNotOptimize(rows.dest.data());
        benchmark::ClobberMemory();
    }
    report_row_pixels(state);
}

// The simplest correct loop of the cover formula (dithered linear move by the
// opacity weight), one pixel and one channel at a time.
void BM_CoverPerPixel(benchmark::State& state)
{
    BenchRows rows = bench_rows_of(int32_t(state.range(0)));
    const uint32_t opacity16447 = 16447;
    for (auto _ : state) {
        for (size_t i = 0; i < rows.dest.size(); ++i) {
            const uint32_t c = rows.coverage[i];
            if (c == 0)
                continue;
            const int32_t w = int32_t((opacity16447 * c + 64) >> 7);
            const int32_t n = g_dither_table.next();
            uint32_t pixel = rows.dest[i] & 0xFF000000;
            for (int shift = 0; shift < 24; shift += 8) {
                const int32_t d = int32_t((rows.dest[i] >> shift) & 0xFF);
                const int32_t p = int32_t((kColour >> shift) & 0xFF);
                pixel |= uint32_t(d + ((n + w * (p - d)) >> 15)) << shift;
            }
            rows.dest[i] = pixel;
        }
        benchmark::DoNotOptimize(rows.dest.data());
        benchmark::ClobberMemory();
    }
    report_row_pixels(state);
}

void BM_Cover(benchmark::State& state)
{
    run_row_routine(state, deposit_opacity, paint_record());
}

void BM_Grain(benchmark::State& state)
{
    run_row_routine(state, deposit_grain_opacity, paint_record());
}

BENCHMARK(BM_Memcpy)->Arg(64)->Arg(256);
BENCHMARK(BM_CoverPerPixel)->Arg(64)->Arg(256);
BENCHMARK(BM_Cover)->ArgsProduct({{64, 256}, {0, 1}});
BENCHMARK(BM_Grain)->ArgsProduct({{64, 256}, {0, 1}});

} // namespace

int main(int argc, char** argv)
{
    if (!dither_tables_init())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
