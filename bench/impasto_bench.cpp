// Impasto relief over a whole 4000 x 3000 picture, row by row, in the same
// run as its reference loops: slopes from the composited depth with their
// shading beside a memcpy of the same rows, and the four depth compositing
// rows beside a loop that adds a constant to each word. Items are pixels.
//
// The depth is a painted relief (ridges and bumps everywhere, no flat part)
// and the colours change from pixel to pixel, so neither the shading's
// reuse of a neighbour's result nor a flat surface helps.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "media/impasto_settings.h"

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

struct Picture {
    std::vector<uint32_t> depth = std::vector<uint32_t>(size_t(kPixels));  // composited depth rows
    std::vector<uint32_t> colour = std::vector<uint32_t>(size_t(kPixels)); // composited colours
    std::vector<uint32_t> cells = std::vector<uint32_t>(size_t(kWidth));   // one layer's depth row
    std::vector<uint32_t> out = std::vector<uint32_t>(size_t(kWidth));

    Picture()
    {
        std::mt19937 rng(7);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const double relief = 2500.0 * std::sin(x / 37.0) * std::cos(y / 23.0) + double(rng() % 400);
                const size_t i = size_t(y) * kWidth + size_t(x);
                depth[i] = 0xFF000000u | uint32_t(0x80000 + int32_t(relief));
                colour[i] = ((uint32_t(x * 7 + y) << 16) & 0xFF0000u) | ((uint32_t(x ^ y) << 8) & 0xFF00u) |
                            uint32_t(rng() & 0xFF);
            }
        for (uint32_t& cell : cells)
            cell = 0x8000 + rng() % 0x1000;
    }
};

Picture& picture()
{
    static Picture p;
    return p;
}

void BM_MemcpyRows(benchmark::State& state)
{
    Picture& p = picture();
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y) {
            std::memcpy(p.out.data(), p.depth.data() + size_t(y) * kWidth, size_t(kWidth) * 4);
            benchmark::DoNotOptimize(p.out.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// DepthRowToSlopes then ShadeRow in place, as the compositor calls them.
void BM_SlopesAndShading(benchmark::State& state)
{
    Picture& p = picture();
    ImpastoSettings settings;
    settings.PrepareLighting();
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y) {
            const uint32_t* current = p.depth.data() + size_t(y) * kWidth;
            const uint32_t* previous = y > 0 ? current - kWidth : current;
            settings.DepthRowToSlopes(current, previous, p.out.data(), current[0], int16_t(kWidth));
            settings.ShadeRow(p.colour.data() + size_t(y) * kWidth, p.out.data(), p.out.data(),
                              int16_t(kWidth));
            benchmark::DoNotOptimize(p.out.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_Slopes(benchmark::State& state)
{
    Picture& p = picture();
    ImpastoSettings settings;
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y) {
            const uint32_t* current = p.depth.data() + size_t(y) * kWidth;
            const uint32_t* previous = y > 0 ? current - kWidth : current;
            settings.DepthRowToSlopes(current, previous, p.out.data(), current[0], int16_t(kWidth));
            benchmark::DoNotOptimize(p.out.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The reference of the depth rows: each word of the row plus a constant.
void BM_ConstantAddRows(benchmark::State& state)
{
    Picture& p = picture();
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y) {
            const uint32_t* row = p.depth.data() + size_t(y) * kWidth;
            for (int32_t x = 0; x < kWidth; ++x)
                p.out[size_t(x)] = row[x] + 0x1234;
            benchmark::DoNotOptimize(p.out.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// One depth row function over every row: the composited row takes one
// layer's depth (and its colours, for replace).
void BM_DepthRow(benchmark::State& state)
{
    static const DepthMethodProc kRows[] = {depth_method_none_row, depth_method_add_row,
                                            depth_method_subtract_row, depth_method_replace_row};
    const DepthMethodProc row = kRows[state.range(0)];
    Picture& p = picture();
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y) {
            std::memcpy(p.out.data(), p.depth.data() + size_t(y) * kWidth, size_t(kWidth) * 4);
            row(p.out.data(), p.cells.data(), p.colour.data() + size_t(y) * kWidth, kImpastoReplaceOffset,
                int16_t(kWidth));
            benchmark::DoNotOptimize(p.out.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetLabel(state.range(0) == 0   ? "none"
                   : state.range(0) == 1 ? "add"
                   : state.range(0) == 2 ? "subtract"
                                         : "replace");
}

BENCHMARK(BM_MemcpyRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlopesAndShading)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Slopes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConstantAddRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepthRow)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
