// The video-legal row pass over a 4000 x 3000 picture, row by row as the
// effect calls it, on a colourful picture (many pixels out of range) and on
// a grey one (every pixel legal), beside a memcpy of the same pixels and
// the plain three-table lookup loop (one byte table per colour byte). Items
// are pixels; run it on one core (taskset -c).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "color/video_legal.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

std::vector<uint32_t> colourful_picture()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kPixels));
    uint32_t state = 12345;
    for (uint32_t& p : pixels) {
        state = state * 1664525u + 1013904223u;
        p = 0xFF000000u | (state >> 8);
    }
    return pixels;
}

std::vector<uint32_t> grey_picture()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kPixels));
    for (int64_t i = 0; i < kPixels; ++i)
        pixels[size_t(i)] = 0xFF000000u | uint32_t(i % 251) * 0x010101u;
    return pixels;
}

void run_channel_tables(benchmark::State& state, const std::vector<uint32_t>& source)
{
    if (!video_legal_tables_alloc())
        std::abort();
    build_video_legal_tables(int16_t(state.range(0)));
    std::vector<uint32_t> destination(source.size());
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y)
            apply_channel_tables(source.data() + size_t(y) * kWidth, destination.data() + size_t(y) * kWidth,
                                 kWidth);
        benchmark::ClobberMemory();
    }
    video_legal_tables_free();
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_ApplyChannelTablesColourful(benchmark::State& state)
{
    run_channel_tables(state, colourful_picture());
}

void BM_ApplyChannelTablesGrey(benchmark::State& state)
{
    run_channel_tables(state, grey_picture());
}

void BM_ThreeTableLookup(benchmark::State& state)
{
    const std::vector<uint32_t> source = colourful_picture();
    std::vector<uint32_t> destination(source.size());
    uint8_t red[256], green[256], blue[256];
    for (int i = 0; i < 256; ++i) {
        red[i] = uint8_t(255 - i);
        green[i] = uint8_t(i / 2);
        blue[i] = uint8_t(i ^ 0x55);
    }
    for (auto _ : state) {
        for (size_t i = 0; i < source.size(); ++i) {
            const uint32_t p = source[i];
            destination[i] = (p & 0xFF000000u) | uint32_t(red[(p >> 16) & 0xFF]) << 16 |
                             uint32_t(green[(p >> 8) & 0xFF]) << 8 | blue[p & 0xFF];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_Memcpy(benchmark::State& state)
{
    const std::vector<uint32_t> source = colourful_picture();
    std::vector<uint32_t> destination(source.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

} // namespace

BENCHMARK(BM_ApplyChannelTablesColourful)
    ->Arg(kVideoSystemNtsc)
    ->Arg(kVideoSystemPal)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyChannelTablesGrey)->Arg(kVideoSystemNtsc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThreeTableLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
