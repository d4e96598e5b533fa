// Posterizing 4000 x 3000 pixels to a set of 256 swatches, row by row through
// the 4-entry cache, beside a memcpy of the same pixels. Two pictures: a
// smooth one (neighbouring pixels mostly share a colour, as in paintings and
// photographs), and noise, where nearly every pixel misses the cache and
// searches all 256 swatches. Items are pixels, so items_per_second reads as
// pixels a second; run it on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_anchors.h"
#include "color/color_set_commands.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

std::vector<uint32_t> swatches()
{
    std::vector<uint32_t> colors;
    for (uint32_t r = 0; r < 8; ++r)
        for (uint32_t g = 0; g < 8; ++g)
            for (uint32_t b = 0; b < 4; ++b)
                colors.push_back((r * 36) << 16 | (g * 36) << 8 | (b * 85));
    return colors; // 256
}

std::vector<uint32_t> picture(bool noise)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kPixels));
    uint32_t state = 12345;
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            uint32_t c;
            if (noise) {
                state = state * 1664525u + 1013904223u;
                c = state >> 8;
            } else {
                // Blocks of 8 pixels along a row share a colour of a slow gradient.
                const uint32_t bx = uint32_t(x / 8), by = uint32_t(y / 8);
                c = (bx & 0xFF) << 16 | (by & 0xFF) << 8 | ((bx + by) & 0xFF);
            }
            pixels[size_t(y) * kWidth + size_t(x)] = 0xFF000000u | (c & 0x00FFFFFF);
        }
    }
    return pixels;
}

void BM_PlaneMemcpy(benchmark::State& state)
{
    bench_anchors::plane_memcpy(state, kPixels);
}

void BM_PosterizeRows(benchmark::State& state)
{
    const std::vector<uint32_t> colors = swatches();
    const std::vector<uint32_t> source = picture(state.range(0) != 0);
    std::vector<uint32_t> work(source.size());
    for (auto _ : state) {
        state.PauseTiming();
        work = source;
        state.ResumeTiming();
        PosterizeCache cache;
        for (int32_t y = 0; y < kHeight; ++y)
            posterize_row(cache, colors.data(), int32_t(colors.size()), work.data() + size_t(y) * kWidth,
                          kWidth);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

BENCHMARK(BM_PlaneMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PosterizeRows)->ArgName("noise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
