// Float-plane smoothing to a radius on a 4000 x 3000 plane, beside a copy of
// the same plane in the same run. Items are input pixels, so
// items_per_second reads as pixels a second. The arguments are the radius
// and the kernels: AVX2 (1) or portable (0).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "raster/float_plane.h"
#include "raster/vector_switch.h"

namespace {

constexpr int16_t kRows = 3000;
constexpr int16_t kCols = 4000;
constexpr size_t kCells = size_t(kRows) * size_t(kCols);

struct Plane {
    std::vector<float> input = std::vector<float>(kCells);
    std::vector<float> data = std::vector<float>(kCells);
    std::vector<float> scratch = std::vector<float>(kCells);

    Plane()
    {
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> dist(0.0f, 1.0f);
        for (float& x : input)
            x = dist(rng);
    }
};

void BM_PlaneCopy(benchmark::State& state)
{
    Plane p;
    for (auto _ : state) {
        std::memcpy(p.data.data(), p.input.data(), kCells * sizeof(float));
        benchmark::DoNotOptimize(p.data.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCells));
}

void BM_SmoothToRadius(benchmark::State& state)
{
    const bool old = set_kernels_allow_avx2(state.range(1) != 0);
    Plane p;
    FloatPlane plane;
    plane.rows = kRows;
    plane.cols = kCols;
    plane.data = p.data.data();
    plane.scratch = p.scratch.data();
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(p.data.data(), p.input.data(), kCells * sizeof(float));
        state.ResumeTiming();
        plane.SmoothToRadius(float(state.range(0)));
        benchmark::DoNotOptimize(p.data.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCells));
    set_kernels_allow_avx2(old);
}

} // namespace

BENCHMARK(BM_PlaneCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmoothToRadius)
    ->ArgsProduct({{5, 20, 64}, {1, 0}})
    ->ArgNames({"radius", "avx2"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
