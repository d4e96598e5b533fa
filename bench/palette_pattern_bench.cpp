// The palette background pattern filled into a Controls-sized (762 x 36) and
// a Tools-sized (60 x 420) off-screen picture, beside a memcpy of the same
// pixels in the same run. Items are pixels, so items_per_second reads as
// pixels a second. The tile is 64 x 64, 32-bit (kind 0) or grey (any other
// kind); the phases are odd so rows start inside the tile.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "palettes/palette_drawing.h"
#include "platform/okt_memory.h"
#include "raster/pixmap.h"

namespace {

constexpr int16_t kTileSide = 64;

struct Size {
    int16_t height, width;
};
constexpr Size kSizes[] = {{36, 762}, {420, 60}};

PixelMapHandle make_tile(bool grey)
{
    const PixelMapHandle tile = grey ? pixmap8_new(kTileSide, kTileSide) : pixmap_new(kTileSide, kTileSide);
    auto* bytes = reinterpret_cast<uint8_t*>(*tile + sizeof(PixelMapHeader));
    const size_t n = size_t(kTileSide) * kTileSide * (grey ? 1 : 4);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t(i * 37 + 11);
    return tile;
}

void BM_PalettePattern(benchmark::State& state)
{
    const Size size = kSizes[state.range(0)];
    const bool grey = state.range(1) != 0;
    const PixelMapHandle tile = make_tile(grey);
    const PixelMapHandle map = pixmap_new(size.height, size.width);
    g_palette_pattern = tile;
    g_palette_pattern_kind = grey ? 1 : 0;
    for (auto _ : state) {
        draw_palette_pattern(map, 13, 29);
        benchmark::DoNotOptimize(*map);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * size.height * size.width);
    g_palette_pattern = nullptr;
    OktDisposeHandle(map);
    OktDisposeHandle(tile);
}
BENCHMARK(BM_PalettePattern)
    ->ArgNames({"size", "grey"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1});

void BM_Memcpy(benchmark::State& state)
{
    const Size size = kSizes[state.range(0)];
    const size_t n = size_t(size.height) * size.width;
    std::vector<uint32_t> from(n, 0x00C0C0C0), to(n);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), n * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_Memcpy)->ArgNames({"size"})->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
