// The magic wand's colour cube: building the weight cube at tolerance 32 and
// feather 200 from a few sampled colours (the work of one wand click after a
// change of settings), and the colour test of the seed fill over a row of
// varied pixels. Items are tests, so items_per_second reads as tests a
// second; run it on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "layers/color_cube.h"

namespace {

void sample_colours()
{
    init_wand_color_tables();
    wand_derive_settings(32 << 16, 200 << 16);
    wand_copy_radii();
    std::mt19937 random(7);
    for (int i = 0; i < 16; ++i)
        wand_add_color(random() & 0xFFFFFF, false);
}

void BM_BuildWeightCube(benchmark::State& state)
{
    sample_colours();
    for (auto _ : state) {
        wand_cube_valid = 0;
        wand_build_weight_cube();
        benchmark::DoNotOptimize(wand_weight_cube->data);
        benchmark::ClobberMemory();
    }
    state.counters["valid"] = wand_cube_valid;
}

void BM_ColorInCube(benchmark::State& state)
{
    sample_colours();
    wand_build_weight_cube();
    std::vector<uint32_t> row(4096);
    std::mt19937 random(11);
    for (uint32_t& p : row)
        p = random();
    int64_t inside = 0;
    for (auto _ : state) {
        int32_t count = 0;
        for (const uint32_t p : row)
            count += wand_color_in_cube(p) ? 1 : 0;
        inside += count;
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(row.size()));
    state.counters["inside"] = benchmark::Counter(double(inside), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_BuildWeightCube)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColorInCube)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
