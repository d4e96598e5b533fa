// The merge of group collapse, blend_layer_row, on 4000-pixel rows beside a
// memcpy of the same bytes, for two kinds of content. Mixed (0): a layer of
// random transparencies at opacity 0.7 with item masking, over a target
// whose rows are opaque, clear and partly clear in turn: every pixel mixes.
// Painted (1): an opaque layer with a soft edge pixel in every 32, at full
// opacity, over clear and opaque rows: what a collapse mostly meets. Rates
// are bytes of source row per second; run it on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "layers/group_collapse.h"
#include "raster/dither_tables.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kRows = 64;
constexpr uint16_t kOpacity = 0xB333; // 0.7

uint32_t pixel(uint32_t seed, int32_t y, int32_t x)
{
    const uint32_t h = (uint32_t(y) * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA6Bu) + seed * 0xC2B2AE35u;
    return h ^ (h >> 15);
}

// Rows of the target: opaque, then clear, then with random transparencies.
uint32_t target_pixel(int32_t y, int32_t x)
{
    const uint32_t colour = pixel(2, y, x) & 0x00FFFFFFu;
    switch (y % 3) {
    case 0:
        return colour;
    case 1:
        return colour | 0xFF000000u;
    default:
        return colour | (pixel(3, y, x) & 0xFF000000u);
    }
}

// A painted layer's pixel: opaque, but for a soft edge pixel in every 32.
uint32_t painted_pixel(int32_t y, int32_t x)
{
    const uint32_t colour = pixel(1, y, x) & 0x00FFFFFFu;
    return x % 32 == 5 ? colour | 0x80000000u : colour;
}

struct Rows {
    std::vector<uint32_t> source, target, work;
    explicit Rows(bool painted)
        : source(size_t(kWidth) * kRows), target(size_t(kWidth) * kRows), work(size_t(kWidth) * kRows)
    {
        for (int32_t y = 0; y < kRows; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                const size_t at = size_t(y) * kWidth + size_t(x);
                source[at] = painted ? painted_pixel(y, x) : pixel(1, y, x);
                target[at] = painted && y % 3 == 2 ? target_pixel(y - 1, x) : target_pixel(y, x);
            }
        }
    }
};

void BM_BlendLayerRow(benchmark::State& state)
{
    const bool painted = state.range(0) != 0;
    const uint16_t opacity = painted ? 0xFFFF : kOpacity;
    Rows rows(painted);
    for (auto _ : state) {
        // Each pass merges into the target as it was: what a collapse does once.
        state.PauseTiming();
        rows.work = rows.target;
        state.ResumeTiming();
        for (int32_t y = 0; y < kRows; ++y) {
            uint32_t* target = rows.work.data() + size_t(y) * kWidth;
            blend_layer_row(rows.source.data() + size_t(y) * kWidth, target, kWidth, 1, 0, opacity);
            benchmark::DoNotOptimize(target);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kRows * kWidth * int64_t(sizeof(uint32_t)));
}

void BM_MemcpyRow(benchmark::State& state)
{
    Rows rows(false);
    for (auto _ : state) {
        for (int32_t y = 0; y < kRows; ++y) {
            uint32_t* target = rows.work.data() + size_t(y) * kWidth;
            std::memcpy(target, rows.source.data() + size_t(y) * kWidth, sizeof(uint32_t) * kWidth);
            benchmark::DoNotOptimize(target);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kRows * kWidth * int64_t(sizeof(uint32_t)));
}

BENCHMARK(BM_BlendLayerRow)->Arg(0)->Arg(1);
BENCHMARK(BM_MemcpyRow);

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
