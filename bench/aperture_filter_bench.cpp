// The aperture filter over a 1200 x 800 canvas of noise: soften at radii 5
// and 50 and motion blur at 20 (angle 0.5, thinness 0.1), beside the mean
// over the same disc of radius 50 summed pixel by pixel from a plain array
// (the simplest correct loop; over a band of rows, as it is slow). The
// picture is filled again outside the timing before each pass, so that no
// pass runs on an already smooth picture. Items are pixels, so
// items_per_second reads as pixels a second; run it on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/bench_planes.h"
#include "bench/bench_selected_canvas.h"
#include "bench/tile_cache_bench_main.h"
#include "effects/aperture_filter.h"
#include "raster/picture.h"

namespace {

constexpr int16_t kWidth = 1200;
constexpr int16_t kHeight = 800;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;
constexpr int32_t kDirectRows = 16;

void run_filter(benchmark::State& state, int16_t kind, float radius, float a, float b)
{
    DocumentRecord* document = bench_selected_canvas::front_canvas(kWidth, kHeight, false);
    const OktRect all{0, 0, kHeight, kWidth};
    for (auto _ : state) {
        state.PauseTiming();
        bench_planes::fill_plane(&document->color_plane, 5, kWidth, kHeight);
        state.ResumeTiming();
        if (!focus_filter_run(kind, document, all, radius, a, b, 0, 0))
            std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    bench_selected_canvas::release_front_canvas(document);
}

void BM_FocusSoften(benchmark::State& state)
{
    run_filter(state, kFocusSoften, float(state.range(0)), 1.0f, 1.0f);
}

void BM_FocusMotionBlur(benchmark::State& state)
{
    run_filter(state, kFocusMotionBlur, float(state.range(0)), 0.5f, 0.1f);
}

// The disc's mean of red, green and blue at every pixel of a band of rows,
// each aperture pixel read and added, edges clamped.
void BM_DirectDiscMean(benchmark::State& state)
{
    const float radius = float(state.range(0));
    std::vector<uint32_t> picture(static_cast<size_t>(kPixels));
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            picture[size_t(y) * kWidth + size_t(x)] = bench_planes::pixel(5, y, x);
    const int32_t r = int32_t(radius);
    std::vector<uint32_t> out(size_t(kDirectRows) * kWidth);
    for (auto _ : state) {
        for (int32_t y = 0; y < kDirectRows; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                int32_t sum[3] = {}, n = 0;
                for (int32_t dy = -r; dy <= r; ++dy) {
                    const float h = std::sqrt(radius * radius - float(dy * dy));
                    const int32_t first = int32_t(std::floor(-h)), last = int32_t(std::floor(h));
                    const uint32_t* row =
                        &picture[size_t(std::clamp(y + kHeight / 2 + dy, 0, kHeight - 1)) * kWidth];
                    for (int32_t dx = first; dx <= last; ++dx) {
                        const uint32_t p = row[std::clamp(x + dx, 0, kWidth - 1)];
                        sum[0] += int32_t((p >> 16) & 0xFF);
                        sum[1] += int32_t((p >> 8) & 0xFF);
                        sum[2] += int32_t(p & 0xFF);
                        ++n;
                    }
                }
                out[size_t(y) * kWidth + size_t(x)] = uint32_t((sum[0] + n / 2) / n) << 16 |
                                                      uint32_t((sum[1] + n / 2) / n) << 8 |
                                                      uint32_t((sum[2] + n / 2) / n);
            }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kDirectRows * kWidth);
}

BENCHMARK(BM_FocusSoften)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FocusMotionBlur)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectDiscMean)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_tile_cache_benchmarks(argc, argv, bench_selected_canvas::start_effect_benchmarks);
}
