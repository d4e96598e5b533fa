// Duplicating a 4000 x 3000 image floater with content in every tile
// (duplicate_floater: the colour plane copied row by row under a progress
// report), beside memcpy of the same bytes between two plain buffers, in the
// same run. Rates are bytes of the plane per second ("bytes_per_second");
// run it on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/tile_cache_bench_main.h"
#include "layers/floater_lifecycle.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"

namespace {

constexpr int16_t kWidth = 4000;
constexpr int16_t kHeight = 3000;
constexpr int64_t kBytes = int64_t(kWidth) * kHeight * 4;

uint32_t pixel(int32_t y, int32_t x)
{
    const uint32_t h = uint32_t(y) * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA6Bu;
    return h ^ (h >> 15);
}

FloaterRecord* make_source()
{
    FloaterRecord* layer = layer_new_image(kHeight, kWidth, 0);
    if (layer == nullptr)
        std::abort();
    layer->bounds = OktRect{0, 0, kHeight, kWidth};
    std::vector<uint32_t> row(static_cast<size_t>(kWidth));
    for (int16_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x)
            row[size_t(x)] = pixel(y, x);
        if (!tile_grid_put_row(&layer->color_plane, y, 0, kWidth, row.data()))
            std::abort();
    }
    return layer;
}

void BM_DuplicateFloater(benchmark::State& state)
{
    // 17 x 13 tiles a plane: the source, its copy and slack stay resident.
    set_tile_slot_limit(int16_t(3 * 221 + 64));
    FloaterRecord* source = make_source();
    for (auto _ : state) {
        FloaterRecord* copy = duplicate_floater(source, nullptr);
        if (copy == nullptr)
            std::abort();
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        free_floater(copy);
        state.ResumeTiming();
    }
    free_floater(source);
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint32_t> from(static_cast<size_t>(kBytes / 4)), to(static_cast<size_t>(kBytes / 4));
    for (size_t i = 0; i < from.size(); ++i)
        from[i] = pixel(int32_t(i / kWidth), int32_t(i % kWidth));
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size_t(kBytes));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

BENCHMARK(BM_DuplicateFloater)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return run_tile_cache_benchmarks(argc, argv);
}
