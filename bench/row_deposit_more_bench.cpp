// The main row routines of the threshold, band-pass, eraser, colourize,
// density and water-colour methods on dab rows of 64 and 256 pixels, one
// core, beside the simplest correct per-pixel loop of the eraser formula in
// the same run. The eraser family runs with its AVX2 kernel (second argument
// 1, where the processor has it) and portable (0). The rows are a dab's: full
// coverage in the middle falling to none at the ends; the target is the
// canvas in mask mode 1. Rates are pixels per second ("items_per_second").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "bench/row_bench_rows.h"
#include "brush/row_deposit_more.h"
#include "brush/stroke_state.h"
#include "raster/picture.h"
#include "raster/vector_switch.h"

namespace {

constexpr uint32_t kColour = 0x003380CC;
constexpr uint32_t kPaper = 0x00F0F4F8;
// Random destination pixels under this mask are also valid pigment words.
constexpr uint32_t kPigmentMask = 0x3FFFFFFF;

// Density tables of the right shape: F falls from 1137 at 0 to 0 at 255,
// the back table its inverse, long enough for twice the densest byte.
struct Tables {
    std::array<int16_t, 256> forward{};
    std::vector<uint8_t> back = std::vector<uint8_t>(2 * 1137 + 1);
    std::array<uint32_t, 256> colours{};
    Tables()
    {
        for (int c = 0; c < 256; ++c) {
            forward[size_t(c)] = int16_t((255 - c) * 1137 / 255);
            colours[size_t(c)] = uint32_t(c) * 0x010101u;
        }
        for (size_t v = 0; v < back.size(); ++v)
            back[v] = uint8_t(v >= 1137 ? 0 : 255 - v * 255 / 1137);
    }
};
const Tables kTables;

// The paint record at opacity 1.0 and half grain.
DabPaintRecord paint_record()
{
    DabPaintRecord paint{};
    paint.primary_color = kColour;
    paint.paper_color = kPaper;
    paint.opacity = 0x10000;
    paint.opacity16447 = 16447;
    paint.opacity516 = 516;
    paint.opacity258 = 258;
    paint.opacity16 = 0xFFFF;
    paint.opacity257 = 257;
    paint.grain = 0x8000;
    paint.grain16 = 0x8000;
    paint.grain257 = 129;
    paint.density_forward = kTables.forward.data();
    paint.density_back = kTables.back.data();
    paint.method_color_table = kTables.colours.data();
    return paint;
}

// The simplest correct loop of the eraser formula, one pixel and one channel at a time.
void BM_EraserPerPixel(benchmark::State& state)
{
    BenchRows rows = bench_rows_of(int32_t(state.range(0)), kPigmentMask);
    for (auto _ : state) {
        for (size_t i = 0; i < rows.dest.size(); ++i) {
            const uint32_t c = rows.coverage[i];
            if (c == 0)
                continue;
            const int32_t w = int32_t((16447 * c + 64) >> 7);
            uint32_t pixel = rows.dest[i] & 0xFF000000;
            for (int shift = 0; shift < 24; shift += 8) {
                const int32_t d = int32_t((rows.dest[i] >> shift) & 0xFF);
                const int32_t p = int32_t((kPaper >> shift) & 0xFF);
                pixel |= uint32_t(d + ((w * (p - d) + 0x4000) >> 15)) << shift;
            }
            rows.dest[i] = pixel;
        }
        benchmark::DoNotOptimize(rows.dest.data());
        benchmark::ClobberMemory();
    }
    report_row_pixels(state);
}

void BM_Eraser(benchmark::State& state)
{
    run_row_routine(state, deposit_row_eraser, paint_record(), kPigmentMask);
}
void BM_GrainColorize(benchmark::State& state)
{
    run_row_routine(state, deposit_row_grain_colorize, paint_record(), kPigmentMask);
}
void BM_GrainThreshold(benchmark::State& state)
{
    run_row_routine(state, deposit_row_grain_threshold, paint_record(), kPigmentMask);
}
void BM_GrainBandpassOpacity(benchmark::State& state)
{
    run_row_routine(state, deposit_row_grain_bandpass_opacity, paint_record(), kPigmentMask);
}
void BM_GrainBandpassSubtractive(benchmark::State& state)
{
    run_row_routine(state, deposit_row_grain_bandpass_subtractive, paint_record(), kPigmentMask);
}
void BM_RemoveDensity(benchmark::State& state)
{
    run_row_routine(state, deposit_row_remove_density, paint_record(), kPigmentMask);
}
void BM_GrainWetSubtractive(benchmark::State& state)
{
    run_row_routine(state, deposit_row_grain_wet_subtractive, paint_record(), kPigmentMask);
}

BENCHMARK(BM_EraserPerPixel)->Arg(64)->Arg(256);
BENCHMARK(BM_Eraser)->ArgsProduct({{64, 256}, {0, 1}});
BENCHMARK(BM_GrainColorize)->ArgsProduct({{64, 256}, {0, 1}});
BENCHMARK(BM_GrainThreshold)->ArgsProduct({{64, 256}, {0}});
BENCHMARK(BM_GrainBandpassOpacity)->ArgsProduct({{64, 256}, {0}});
BENCHMARK(BM_GrainBandpassSubtractive)->ArgsProduct({{64, 256}, {0}});
BENCHMARK(BM_RemoveDensity)->ArgsProduct({{64, 256}, {0}});
BENCHMARK(BM_GrainWetSubtractive)->ArgsProduct({{64, 256}, {0}});

} // namespace

BENCHMARK_MAIN();
