// OktCopyBits of a 1280 x 1024 32-bit map, full rows without scaling and
// twice enlarged, against a memcpy of the same bytes row by row. Rates are
// pixels written per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/okt_pixmaps.h"

namespace {

constexpr int16_t kWidth = 1280;
constexpr int16_t kHeight = 1024;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

struct Map32 {
    std::vector<uint32_t> pixels;
    OktPixMap map;

    Map32(int16_t rows, int16_t cols) : pixels(size_t(rows) * size_t(cols))
    {
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint32_t(i) * 0x9E3779B1u;
        map.baseAddr = pixels.data();
        map.rowBytes = int16_t(kOktPixMapFlag | (cols * 4));
        map.bounds = OktRect{0, 0, rows, cols};
    }
};

void BM_CopyBitsRows(benchmark::State& state)
{
    Map32 src(kHeight, kWidth), dst(kHeight, kWidth);
    const OktRect r{0, 0, kHeight, kWidth};
    for (auto _ : state) {
        OktCopyBits(&src.map, &dst.map, &r, &r, kOktSrcCopy, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// The limit: the same bytes copied row by row between two plain buffers.
void BM_MemcpyRows(benchmark::State& state)
{
    Map32 src(kHeight, kWidth), dst(kHeight, kWidth);
    for (auto _ : state) {
        for (size_t y = 0; y < size_t(kHeight); ++y)
            std::memcpy(&dst.pixels[y * kWidth], &src.pixels[y * kWidth], size_t(kWidth) * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

// A quarter-size source enlarged twice onto the same destination.
void BM_CopyBitsDoubled(benchmark::State& state)
{
    Map32 src(kHeight / 2, kWidth / 2), dst(kHeight, kWidth);
    const OktRect from{0, 0, kHeight / 2, kWidth / 2};
    const OktRect to{0, 0, kHeight, kWidth};
    for (auto _ : state) {
        OktCopyBits(&src.map, &dst.map, &from, &to, kOktSrcCopy, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}

BENCHMARK(BM_CopyBitsRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyBitsDoubled)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
